// contains_text: LIKE '%needle%' without wildcards, case-blind for ASCII only.
#include <gtest/gtest.h>

#include "sql/text_search.h"

namespace orvane::sql {
namespace {

TEST(TextSearchTest, MatchesAsTheHistorySearchDoes) {
  const struct {
    const char* haystack;
    const char* needle;
    bool found;
  } cases[] = {
      {"Hello World", "world", true},
      {"Hello World", "WORLD", true},
      {"Hello World", "o w", true},
      {"Hello World", "", true},
      {"", "", true},
      {"", "a", false},
      {"abc", "abcd", false},
      {"a_c", "a_c", true},
      {"abc", "a_c", false},
      {"100%", "100%", true},
      {"1000", "100%", false},
      {"ÉTÉ", "été", false},  // only ASCII letters fold
      {"été", "été", true},
      {"xxxxxy", "xy", true},  // a partial match just before the real one
      {"aAaAaB", "aab", true},
      {"tail", "L", true},
      {"[a]", "[A]", true},
      {"@", "`", false},                             // neighbours of the letter ranges do not fold
      {"[x]", "{X}", false},                         // bytes that bit 0x20 alone would fold
      {"the quick brown fox jumps", "JUMPS", true},  // the anchor at the very end
      {"zebra", "ZEB", true},                        // the anchor at the very start
      {"abcdefghijklmnopqrstuvwxyz0123456789", "9", true},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "Z01", true},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "z02", false},
  };
  // Each case also with the match pushed across the 16-byte blocks.
  for (const auto& c : cases) {
    for (size_t pad : {size_t{0}, size_t{7}, size_t{15}, size_t{16}, size_t{33}}) {
      const std::string padded = std::string(pad, '.') + c.haystack + std::string(pad, ',');
      EXPECT_EQ(contains_text(padded, c.needle), c.found)
          << pad << " dots before \"" << c.haystack << "\" / \"" << c.needle << '"';
    }
  }
}

}  // namespace
}  // namespace orvane::sql
