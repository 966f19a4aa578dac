#include "platform/linux/clipboard/text_encoding.h"

#include <gtest/gtest.h>

namespace orvane::x11_clipboard {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


const std::string R = "\xEF\xBF\xBD";  // U+FFFD

class X11ClipboardSanitizeUtf8 : public ::testing::TestWithParam<Case> {};

TEST_P(X11ClipboardSanitizeUtf8, ReplacesEachIllFormedSequence) {
  EXPECT_EQ(sanitize_utf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X11ClipboardSanitizeUtf8,
    ::testing::Values(Case{"ascii", "plain text\n", "plain text\n"},
                      Case{"valid_multibyte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Case{"embedded_nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)},
                      Case{"lone_continuation", "a\x80z", "a" + R + "z"},
                      Case{"invalid_lead", "\xFF\xFE", R + R},
                      Case{"truncated_at_end", "ok\xE2\x82", "ok" + R},
                      // A broken sequence must not swallow the valid character after it.
                      Case{"truncated_then_ascii", "\xE2\x82z", R + "z"},
                      Case{"overlong_slash", "\xC0\xAF", R + R},
                      Case{"overlong_three_byte", "\xE0\x80\xAF", R + R + R},
                      Case{"surrogate", "\xED\xA0\x80", R + R + R},
                      Case{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
                      Case{"max_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(X11ClipboardLatin1, ConvertsEveryByteToItsCodePoint) {
  EXPECT_EQ(latin1_to_utf8("caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF");
  EXPECT_EQ(latin1_to_utf8("plain"), "plain");
}

TEST(X11ClipboardLatin1, FromUtf8KeepsLatin1AndMarksTheRest) {
  EXPECT_EQ(utf8_to_latin1("caf\xC3\xA9 \xC3\xBF"), "caf\xE9 \xFF");
  EXPECT_EQ(utf8_to_latin1("\xE2\x82\xAC!"), "?!");
  EXPECT_EQ(utf8_to_latin1("\xF0\x9F\x98\x80"), "?");
}

}  // namespace
}  // namespace orvane::x11_clipboard
