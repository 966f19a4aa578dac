/*
 * Tests UTF-8 repair, validation and code-point prefixes. Each repair case gives the exact
 * expected output, and the test also checks two rules for every input. The input counts as valid
 * exactly when repair leaves it unchanged, and repaired text is always valid. The cases cover
 * truncated sequences followed by ASCII or valid text, lone continuation bytes, overlong forms,
 * surrogates, values above the maximum, and invalid bytes after ASCII runs. Each maximal invalid
 * subpart becomes one kFffd. Bytes that can never start a well-formed sequence each become their
 * own kFffd.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

// The three bytes to_valid_utf8 writes once for each maximal invalid subpart it replaces.
const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
  std::string name;
  std::string input;
  std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Repair : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ReplacesEachMaximalInvalidSubpartOnce) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(to_valid_utf8(c.input), c.expected);
  // Ties the two functions together: a case whose expected output equals its input must validate,
  // and every other case must not.
  EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
  // Repair output must always pass validation, so repairing twice can never change anything more.
  EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input)));
}

// TruncatedThenAscii expects one replacement and then "z": the broken sequence ends at the first
// byte that cannot continue it, so that byte is kept.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Repair,
                         ::testing::Values(Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "plain text\n", "plain text\n"},
                                           Utf8Case{"LongAscii", std::string(100, 'a'), std::string(100, 'a')},
                                           Utf8Case{"ValidMultiByte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                                    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                                           Utf8Case{"MaxCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                                           Utf8Case{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)},
                                           Utf8Case{"LoneContinuation", "a\x80z", "a" + kFffd + "z"},
                                           Utf8Case{"InvalidLeadBytes", "\xFF\xFE", kFffd + kFffd},
                                           // A broken sequence is one subpart and must not swallow what follows.
                                           Utf8Case{"TruncatedThenAscii", "a\xE2\x82z", "a" + kFffd + "z"},
                                           Utf8Case{"TruncatedFourByteThenAscii", "\xF0\x9F\x98z", kFffd + "z"},
                                           Utf8Case{"TruncatedAtEnd", "abcdefgh\xE2\x9C", "abcdefgh" + kFffd},
                                           Utf8Case{"TruncatedThenValid", "\xE2\x82\xC3\xA9", kFffd + "\xC3\xA9"},
                                           Utf8Case{"InvalidAfterAsciiRun", std::string(17, 'x') + "\xFF",
                                                    std::string(17, 'x') + kFffd},
                                           // Bytes that can never start a well-formed sequence each count alone.
                                           Utf8Case{"OverlongSlash", "\xC0\xAF", kFffd + kFffd},
                                           Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                                           Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                                           Utf8Case{"Latin1", "caf\xE9", "caf" + kFffd}),
                         [](const auto& info) { return info.param.name; });

TEST(Utf8CodePointPrefix, CountsCodePointsNotBytes) {
  // Exactly 3 code points with a limit of 3 is not longer, so there is no prefix.
  EXPECT_EQ(code_point_prefix_if_longer("abc", 3), std::nullopt);
  EXPECT_EQ(code_point_prefix_if_longer("abcd", 3), "abc");
  // Six bytes are three two-byte code points; a limit of 2 keeps four bytes, never cutting inside
  // a character.
  EXPECT_EQ(code_point_prefix_if_longer("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  // Empty text with limit 0 is not longer, but "x" with limit 0 is, and gives an empty prefix.
  EXPECT_EQ(code_point_prefix_if_longer("", 0), std::nullopt);
  EXPECT_EQ(code_point_prefix_if_longer("x", 0), "");
}

}  // namespace
}  // namespace orvane::base
