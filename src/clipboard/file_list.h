// A copy of files as file managers offer it: `text/uri-list` (RFC 2483:
// one URI a line, CRLF, lines starting with "#" are comments) and
// `x-special/gnome-copied-files` ("copy" or "cut", then one URI a line).
// The history keeps the list alone, never the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::clipboard {

struct FileList {
  // "copy" or "cut" when the list came with one (gnome-copied-files).
  std::optional<std::string> operation;
  std::vector<std::string> uris;
};

// The URIs of a text/uri-list; empty when it holds none.
std::vector<std::string> parse_uri_list(std::string_view text);

// The operation and URIs of x-special/gnome-copied-files; nothing when the
// first line is neither "copy" nor "cut" or no URI follows.
std::optional<FileList> parse_copied_files(std::string_view text);

// What an entry of kind "files" holds as its content: the URIs, one a line
// ("\n"), no line end after the last.
std::string file_list_content(const std::vector<std::string>& uris);
std::vector<std::string> uris_of_content(std::string_view content);

// The URI with its %-escapes decoded; nothing when an escape is malformed.
std::optional<std::string> percent_decoded(std::string_view text);

// The local path of a file:// URI (host empty or "localhost"), decoded;
// nothing for any other URI.
std::optional<std::string> local_path(std::string_view uri);

// The name a row shows: the last segment of the path, decoded (the whole
// URI when it has no usable last segment).
std::string display_name(std::string_view uri);

// The names of the URIs, one a line: what an entry of kind "files" shows
// and is searched by.
std::string display_names(const std::vector<std::string>& uris);

// The bytes to offer again when no exact copy of the owner's was kept: as
// the common file managers write them.
std::string uri_list_bytes(const std::vector<std::string>& uris);
std::string copied_files_bytes(const std::vector<std::string>& uris, std::string_view operation = "copy");
// The text beside a copy of files: the local paths (the URI where there is
// none), one a line.
std::string file_list_text(const std::vector<std::string>& uris);

}  // namespace orvane::clipboard
