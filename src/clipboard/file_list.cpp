/*
 * Reads and writes file lists as the clipboard carries them: URI lists with '#' comments, and
 * lists headed by a copy or cut line. Both parsers keep only lines that pass looks_like_uri and
 * silently drop the rest. The stored content joins those URIs with line feeds, and uris_of_content
 * parses it back. The remaining functions turn a URI into a local path or a name for display, or
 * lay the URIs out again as bytes.
 */
#include "clipboard/file_list.h"

#include <algorithm>

namespace orvane::clipboard {
namespace {

// Removes the CR of a CRLF line, since for_each_line splits on LF alone.
std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A text ending in LF yields no empty last line, but empty lines inside it are visited.
    visit(trim_line_end(text.substr(start, end - start)));
    start = end + 1;
  }
}

// A URI as the lists carry it: a scheme, then no blanks or controls.
bool looks_like_uri(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto scheme_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  };
  if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), scheme_char)) return false;
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> parse_uri_list(std::string_view text) {
  std::vector<std::string> uris;
  for_each_line(text, [&](std::string_view line) {
    line = trim_blanks(line);
    if (line.empty() || line.front() == '#') return;
    if (looks_like_uri(line)) uris.emplace_back(line);
  });
  return uris;
}

std::optional<FileList> parse_copied_files(std::string_view text) {
  const size_t first_end = text.find('\n');
  const std::string_view first = trim_blanks(text.substr(0, first_end));
  if (first != "copy" && first != "cut") return std::nullopt;
  FileList list{std::string(first), {}};
  if (first_end != std::string_view::npos) {
    for_each_line(text.substr(first_end + 1), [&](std::string_view line) {
      line = trim_blanks(line);
      if (!line.empty() && looks_like_uri(line)) list.uris.emplace_back(line);
    });
  }
  if (list.uris.empty()) return std::nullopt;
  return list;
}

// URIs are joined by LF with none after the last. Accepted URIs hold no blank and cannot start
// with '#', so uris_of_content returns the same list for them.
std::string file_list_content(const std::vector<std::string>& uris) { return joined(uris, "\n"); }

std::vector<std::string> uris_of_content(std::string_view content) { return parse_uri_list(content); }

// Each '%' needs two hex digits after it, in either case, or the whole text is refused: "a%20b"
// gives "a b", while "a%2" gives nothing. Decoded bytes may include NUL, which local_path rejects.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>((high << 4) | low);
    i += 2;
  }
  return out;
}

std::optional<std::string> local_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || !std::equal(kScheme.begin(), kScheme.end(), uri.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
      })) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view path = rest.substr(slash);
  if (const size_t end = path.find_first_of("?#"); end != std::string_view::npos) path = path.substr(0, end);
  auto decoded = percent_decoded(path);
  if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

std::string display_name(std::string_view uri) {
  std::string_view path = uri;
  if (const size_t end = path.find_first_of("?#"); end != std::string_view::npos) path = path.substr(0, end);
  // The path alone: the scheme and host are no name.
  if (const size_t authority = path.find("://"); authority != std::string_view::npos) {
    const size_t slash = path.find('/', authority + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty()) return std::string(uri);
  auto decoded = percent_decoded(last);
  return decoded && !decoded->empty() ? *decoded : std::string(last);
}

std::string display_names(const std::vector<std::string>& uris) {
  std::vector<std::string> names;
  names.reserve(uris.size());
  for (const std::string& uri : uris) names.push_back(display_name(uri));
  return joined(names, "\n");
}

// CRLF ends every URI, the last one included; an empty list gives an empty string.
std::string uri_list_bytes(const std::vector<std::string>& uris) {
  std::string out;
  for (const std::string& uri : uris) out += uri + "\r\n";
  return out;
}

// Writes the operation line, then the URIs joined by LF, with no line end after the last.
// parse_copied_files reads this back when the operation is "copy" or "cut".
std::string copied_files_bytes(const std::vector<std::string>& uris, std::string_view operation) {
  return std::string(operation) + "\n" + joined(uris, "\n");
}

// File URIs on this host become plain paths, while any URI that local_path refuses is kept as it
// stands.
std::string file_list_text(const std::vector<std::string>& uris) {
  std::vector<std::string> lines;
  lines.reserve(uris.size());
  for (const std::string& uri : uris) lines.push_back(local_path(uri).value_or(uri));
  return joined(lines, "\n");
}

}  // namespace orvane::clipboard
