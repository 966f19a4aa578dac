// What a poll reads beside the text: a copy of files (which then becomes
// the entry, of kind "files") or the HTML of formatted text. Kept apart
// from the poller so the rules can be tested with a fake clipboard.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard/rich_formats.h"

namespace orvane::clipboard {

struct RichReading {
  // "text", or "files" for a copy of files.
  std::string content_type = "text";
  // For files: the URI list, the entry's content in place of the text.
  std::optional<std::string> content;
  // For files: the names, one a line (what the row shows and search finds).
  std::optional<std::string> preview;
  // For files: the text to offer beside the list (the paths).
  std::shared_ptr<const std::string> offered_text;
  // The targets to offer again, byte for byte, when the entry is chosen.
  std::vector<NamedFormat> formats;
  // Lines for the log (HTML dropped for its size, say).
  std::vector<std::string> notes;

  bool is_plain_text() const { return content_type == "text" && formats.empty(); }
};

// Reads the file-list targets, and the HTML when `has_text` (HTML alone,
// without a text, is not captured). Failed reads count as absent here; the
// clipboard's read report says whether to read again.
RichReading read_rich(Clipboard& clipboard, bool has_text);

// The targets to offer for a files entry whose content is `uri_list`, when
// the owner's own bytes were not kept: both file-list targets.
std::vector<NamedFormat> file_list_formats(const std::string& uri_list);

}  // namespace orvane::clipboard
