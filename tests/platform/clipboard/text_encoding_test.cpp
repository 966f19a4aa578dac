/*
 * Checks the Latin-1 to UTF-8 conversion and the reverse.
 */
#include "platform/linux/clipboard/text_encoding.h"

#include <gtest/gtest.h>

namespace orvane::x11_clipboard {
namespace {

TEST(X11ClipboardLatin1, ConvertsEveryByteToItsCodePoint) {
  // 0xE9 becomes 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
  EXPECT_EQ(latin1_to_utf8("caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF");
  EXPECT_EQ(latin1_to_utf8("plain"), "plain");
}

TEST(X11ClipboardLatin1, FromUtf8KeepsLatin1AndMarksTheRest) {
  EXPECT_EQ(utf8_to_latin1("caf\xC3\xA9 \xC3\xBF"), "caf\xE9 \xFF");
  // A character outside Latin-1 becomes a single ?, whatever its encoded length.
  EXPECT_EQ(utf8_to_latin1("\xE2\x82\xAC!"), "?!");
  EXPECT_EQ(utf8_to_latin1("\xF0\x9F\x98\x80"), "?");
}

}  // namespace
}  // namespace orvane::x11_clipboard
