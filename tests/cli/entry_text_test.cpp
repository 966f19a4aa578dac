/*
 * Tests one_line, which writes line breaks, tabs, backslashes and control bytes as escapes while
 * keeping Unicode text as it is, and png_size_from_base64, which reads width and height from a
 * base64 PNG header.
 */
#include "cli/entry_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::cli {
namespace {

TEST(OneLine, WritesEveryLineBreakingOrAmbiguousCharacterAsAnEscape) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"two\nlines", "two\\nlines"},
      {"a\tb\r\n", "a\\tb\\r\\n"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"bell\a del\x7f", "bell\\x07 del\\x7f"},
      {"ünïcode ✓", "ünïcode ✓"},
  };
  // The input is streamed on failure so the message shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(one_line(c.in), c.out) << c.in;
}

TEST(PngSize, ReadsTheSizeFromTheHeaderOfABase64Png) {
  // A 3x2 PNG's first 24 bytes, base64.
  EXPECT_EQ(png_size_from_base64("iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAA"),
            (std::pair<uint32_t, uint32_t>{3, 2}));
  // Text that is not a PNG gives no size.
  EXPECT_EQ(png_size_from_base64("aGVsbG8gd29ybGQgdGhpcyBpcyBub3QgYSBwbmc="), std::nullopt);
  // A valid PNG signature that is too short to hold the header also gives no size.
  EXPECT_EQ(png_size_from_base64("iVBORw0KGgo="), std::nullopt);
}

}  // namespace
}  // namespace orvane::cli
