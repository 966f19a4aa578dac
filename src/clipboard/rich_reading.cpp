/*
 * Reads what an owner offers beside the text. A copy of files is tried first: both file-list
 * targets are read, checked for size and UTF-8, and parsed into URIs, then accepted only when
 * every URI is a local path. Otherwise, and only when there is text, the HTML is read, refused
 * over its limit, and converted to UTF-8. file_list_formats rebuilds both file-list targets from a
 * stored URI list.
 */
#include "clipboard/rich_reading.h"

#include <algorithm>

#include "base/utf8.h"
#include "clipboard/file_list.h"

namespace orvane::clipboard {
namespace {

std::optional<std::string> format_or_nothing(Clipboard& clipboard, std::string_view target) {
  Result<std::optional<std::string>> bytes = clipboard.get_format(std::string(target));
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool all_files(const std::vector<std::string>& uris) {
  // A browser may offer a copied link as a URI list: that stays a text.
  return !uris.empty() &&
         std::all_of(uris.begin(), uris.end(), [](const std::string& uri) { return local_path(uri).has_value(); });
}

// Returns false without having written anything into `reading`, so read_rich can go on to the HTML
// with it unchanged.
bool read_files(Clipboard& clipboard, RichReading& reading) {
  std::optional<std::string> copied = format_or_nothing(clipboard, kCopiedFilesTarget);
  std::optional<std::string> listed = format_or_nothing(clipboard, kUriListTarget);
  const auto usable = [](const std::optional<std::string>& bytes) {
    return bytes && bytes->size() <= kFileListLimit && base::is_valid_utf8(*bytes);
  };
  if (!usable(copied)) copied.reset();
  if (!usable(listed)) listed.reset();

  std::vector<std::string> uris;
  // The copied-files target wins. The URI list is parsed only when that target was absent,
  // unusable, or yielded no URIs.
  if (copied) {
    if (auto list = parse_copied_files(*copied)) uris = std::move(list->uris);
  }
  if (uris.empty() && listed) uris = parse_uri_list(*listed);
  // A single URI that is not a local path rejects the whole list, and the content stays a text.
  if (!all_files(uris)) return false;

  reading.content_type = std::string(kFilesContentType);
  reading.content = file_list_content(uris);
  reading.preview = base::to_valid_utf8(display_names(uris));
  reading.offered_text = std::make_shared<const std::string>(base::to_valid_utf8(file_list_text(uris)));
  // Only targets that passed the usable check are offered again, each as its own copy of the
  // owner's bytes.
  if (copied) {
    reading.formats.push_back({std::string(kCopiedFilesTarget), std::make_shared<const std::string>(*copied)});
  }
  if (listed) reading.formats.push_back({std::string(kUriListTarget), std::make_shared<const std::string>(*listed)});
  return true;
}

void read_html(Clipboard& clipboard, RichReading& reading) {
  std::optional<std::string> html = format_or_nothing(clipboard, kHtmlTarget);
  if (!html || html->empty()) return;
  // The raw size is checked before any conversion. The limit is 2 << 20 = 2097152 bytes, so a 3
  // MiB HTML is logged and dropped while the text is still captured.
  if (html->size() > kHtmlLimit) {
    reading.notes.push_back("clipboard HTML not kept beside the text: " + std::to_string(html->size()) +
                            " bytes, over the limit of " + std::to_string(kHtmlLimit));
    return;
  }
  // The conversion can change the size, for UTF-16 input say, so the stored bytes may differ from
  // the count checked above.
  reading.formats.push_back({std::string(kHtmlTarget), std::make_shared<const std::string>(html_as_utf8(*html))});
}

}  // namespace

RichReading read_rich(Clipboard& clipboard, bool has_text) {
  RichReading reading;
  // Once a copy of files is found, the HTML is not read at all.
  if (read_files(clipboard, reading)) return reading;
  if (has_text) read_html(clipboard, reading);
  return reading;
}

std::vector<NamedFormat> file_list_formats(const std::string& uri_list) {
  const std::vector<std::string> uris = uris_of_content(uri_list);
  // Content with no URIs gives no targets, rather than two empty ones.
  if (uris.empty()) return {};
  return {{std::string(kCopiedFilesTarget), std::make_shared<const std::string>(copied_files_bytes(uris))},
          {std::string(kUriListTarget), std::make_shared<const std::string>(uri_list_bytes(uris))}};
}

}  // namespace orvane::clipboard
