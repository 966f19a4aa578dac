/*
 * Builds a desktop entry's Exec value for one program path. A path made only of plain characters
 * comes back unchanged. Any other path is wrapped in double quotes with its special characters
 * escaped, and a path holding a percent sign is also prefixed with env.
 */
#include "desktop/exec_line.h"

namespace orvane::desktop {
namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '-' || c == '+';
}

}  // namespace

std::string desktop_exec_value(const std::filesystem::path& program) {
  std::string path = program.string();
  // An empty path is never plain, so it comes back as a pair of quotes.
  bool all_plain = !path.empty();
  bool percent = false;
  for (const char c : path) {
    all_plain = all_plain && plain(c);
    percent = percent || c == '%';
  }
  if (all_plain) return path;
  std::string value = percent ? "env \"" : "\"";
  for (const char c : path) {
    switch (c) {
      // The quoting's specials take a backslash, which the string level
      // then doubles.
      case '"':
      case '`':
      case '$':
        value += "\\\\";
        value += c;
        break;
      // A backslash is escaped once for the quoting and once more for the string level, so one
      // backslash becomes four.
      case '\\': value += "\\\\\\\\"; break;
      case '%': value += "%%"; break;
      case '\t': value += "\\t"; break;
      case '\n': value += "\\n"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  value += '"';
  return value;
}

}  // namespace orvane::desktop
