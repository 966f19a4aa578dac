/*
 * Checks is_valid_utf8 and to_valid_utf8 against one table of byte strings, each paired with its
 * expected repair. A string counts as valid exactly when its repair equals it, so the same table
 * drives both functions. In these cases each byte of a rejected sequence becomes one replacement
 * character, so an overlong two-byte form gives two and a four-byte value above the maximum gives
 * four.
 */
#include "sql/utf8.h"

#include <gtest/gtest.h>

namespace orvane::sql {
namespace {

struct Utf8Case {
  const char* name;
  std::string input;
  std::string repaired;
};
void PrintTo(const Utf8Case& param, std::ostream* out) { *out << param.name; }

class SqlUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(SqlUtf8Test, RepairsOnlyWhatIsInvalid) {
  const auto& param = GetParam();
  EXPECT_EQ(is_valid_utf8(param.input), param.input == param.repaired);
  EXPECT_EQ(to_valid_utf8(param.input), param.repaired);
}

// U+FFFD, the replacement character, in its three-byte UTF-8 form.
const std::string kReplacement = "\xEF\xBF\xBD";

// "\x80" and "cd" are separate literals because c and d are hex digits the escape would otherwise
// absorb.
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlUtf8Test,
    ::testing::Values(Utf8Case{"ascii_long", std::string(100, 'a'), std::string(100, 'a')},
                      Utf8Case{"two_three_four_bytes", "\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80",
                               "\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80"},
                      Utf8Case{"lone_continuation", "ab\x80" "cd", "ab" + kReplacement + "cd"},
                      Utf8Case{"truncated_at_end", "abcdefgh\xE2\x9C", "abcdefgh" + kReplacement + kReplacement},
                      Utf8Case{"overlong", "\xC0\xAF", kReplacement + kReplacement},
                      Utf8Case{"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
                      Utf8Case{"above_max", "\xF4\x90\x80\x80",
                               kReplacement + kReplacement + kReplacement + kReplacement},
                      Utf8Case{"invalid_after_ascii_run", std::string(17, 'x') + "\xFF",
                               std::string(17, 'x') + kReplacement}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::sql
