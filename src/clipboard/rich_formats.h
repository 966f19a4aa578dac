// Content an owner offers beside the text under other targets, and what a
// capture keeps of it: the HTML of formatted text, and copies of files (a
// list of URIs under the two targets file managers use).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::clipboard {

inline constexpr std::string_view kHtmlTarget = "text/html";
inline constexpr std::string_view kUriListTarget = "text/uri-list";
inline constexpr std::string_view kCopiedFilesTarget = "x-special/gnome-copied-files";

// The content type of an entry that is a copy of files; its content is the
// list of URIs, one a line.
inline constexpr std::string_view kFilesContentType = "files";

// HTML beside a text is kept up to this size; larger HTML is dropped (the
// text is still captured) and the log says so. A page copied whole from a
// browser is well under it; a runaway owner is not stored.
inline constexpr size_t kHtmlLimit = size_t{2} << 20;
// A file list longer than this is not a copy of files anyone pastes.
inline constexpr size_t kFileListLimit = size_t{1} << 20;

// One target and the bytes offered under it.
struct NamedFormat {
  std::string target;
  std::shared_ptr<const std::string> bytes;
  bool operator==(const NamedFormat& other) const {
    return target == other.target && (bytes == other.bytes || (bytes && other.bytes && *bytes == *other.bytes));
  }
};

// HTML as read from an owner, made into UTF-8 the page can store: valid
// UTF-8 is kept byte for byte; UTF-16 with a byte-order mark (some browsers
// offer that on X11) is converted; anything else has its invalid sequences
// replaced. A leading UTF-8 byte-order mark stays, as part of the bytes.
std::string html_as_utf8(std::string_view bytes);

}  // namespace orvane::clipboard
