/*
 * Checks the UTF-8 helpers that clipboard text passes through: repair and validation against a
 * table of byte sequences, and the code-point prefix used for previews.
 */
#include "clipboard/utf8.h"

#include <gtest/gtest.h>

namespace orvane::clipboard {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
  std::string name;
  std::string input;
  std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class ClipboardUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Repair must give the expected output, validation must hold exactly when repair changes nothing,
// and repaired output must always validate. A truncated sequence counts as one invalid run
// (TruncatedThenAscii yields one replacement), while overlong, surrogate and above-maximum forms
// yield one per byte.
TEST_P(ClipboardUtf8, RepairsEachMaximalInvalidSubsequence) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(to_valid_utf8(c.input), c.expected);
  EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
  EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input)));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ClipboardUtf8,
    ::testing::Values(
        Utf8Case{"Ascii", "plain text", "plain text"},
        Utf8Case{"ValidMultiByte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        Utf8Case{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)},
        Utf8Case{"LoneContinuation", "a\x80z", "a" + kFffd + "z"},
        Utf8Case{"InvalidLeadByte", "\xFFz", kFffd + "z"},
        Utf8Case{"TruncatedAtEnd", "ab\xE2\x82", "ab" + kFffd},
        Utf8Case{"TruncatedThenAscii", "\xF0\x9F\x98z", kFffd + "z"},
        Utf8Case{"OverlongSlash", "\xC0\xAF", kFffd + kFffd},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        Utf8Case{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        Utf8Case{"Latin1", "caf\xE9", "caf" + kFffd}),
    [](const auto& info) { return info.param.name; });

// The limit counts code points, and nullopt means the text is not longer than it; a limit of 0 on
// non-empty text gives an empty prefix.
TEST(ClipboardCodePointPrefix, CountsCodePointsNotBytes) {
  EXPECT_EQ(code_point_prefix_if_longer("abc", 3), std::nullopt);
  EXPECT_EQ(code_point_prefix_if_longer("abcd", 3), "abc");
  EXPECT_EQ(code_point_prefix_if_longer("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(code_point_prefix_if_longer("", 0), std::nullopt);
  EXPECT_EQ(code_point_prefix_if_longer("x", 0), "");
}

}  // namespace
}  // namespace orvane::clipboard
