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
      {"ÉTÉ", "été", false},   // only ASCII letters fold
      {"été", "été", true},
      {"xxxxxy", "xy", true},   // a partial match just before the real one
      {"aAaAaB", "aab", true},
      {"tail", "L", true},
      {"[a]", "[A]", true},
      {"@", "`", false},        // neighbours of the letter ranges do not fold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contains_text(c.haystack, c.needle), c.found) << '"' << c.haystack << "\" / \"" << c.needle << '"';
  }
}

}  // namespace
}  // namespace orvane::sql
