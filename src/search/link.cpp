/*
 * Decides whether a text is one address: it trims blanks at both ends, refuses empty, overlong or
 * inner-blank text, then checks six fixed prefixes without case.
 */
#include "search/link.h"

#include <array>
#include <cctype>

namespace orvane::search {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_single_link(std::string_view text) {
  // Longer texts are documents that happen to start with an address.
  constexpr size_t kLongestLink = 8192;
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty() || text.size() > kLongestLink) return false;
  for (const char c : text) {
    if (blank(c)) return false;
  }
  static constexpr std::array<std::string_view, 6> kPrefixes = {"https://", "http://", "ftp://",
                                                                "file://",  "mailto:", "www."};
  for (const std::string_view prefix : kPrefixes) {
    // Something must follow the prefix ("https://" alone is no address).
    if (starts_with_ascii_nocase(text, prefix) && text.size() > prefix.size()) return true;
  }
  return false;
}

}  // namespace orvane::search
