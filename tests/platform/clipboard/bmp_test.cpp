/*
 * Checks the clipboard BMP decoder against bitmaps built by a test encoder. A top-down 32-bit
 * image with alpha must round-trip exactly, and a bottom-up 24-bit one must come back opaque. The
 * general clipboard decoder must pick PNG or BMP from the bytes alone. A table of damaged bitmaps,
 * each made by overwriting a header field or cutting the buffer, must all be rejected.
 */
#include "platform/linux/clipboard_core/bmp.h"

#include <gtest/gtest.h>

#include "platform/linux/clipboard_core/image_decoding.h"
#include "support/test_images.h"

namespace orvane::clipboard_core {
namespace {

using test_support::encode_test_bmp;
using test_support::make_test_image;

// Views the string's bytes without copying, so the string must outlive the span; passing a
// temporary straight to the decoder works because it lives until the full expression ends.
std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(X11ClipboardBmp, DecodesTopDown32BitWithAlphaExactly) {
  const auto image = make_test_image(13, 7);
  const auto decoded = decode_bmp(bytes(encode_test_bmp(image, true)));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 13u);
  EXPECT_EQ(decoded->height, 7u);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(X11ClipboardBmp, DecodesBottomUp24BitAsOpaque) {
  auto image = make_test_image(5, 3);  // odd width: rows are padded
  // Five pixels of three bytes make 15 bytes per row, padded to 16.
  const auto decoded = decode_bmp(bytes(encode_test_bmp(image, false)));
  ASSERT_TRUE(decoded) << decoded.error();
  // 24-bit pixels carry no alpha, so the expected image gets 255 in every fourth byte from index
  // 3.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(X11ClipboardBmp, ClipboardDecoderPicksTheFormatFromTheBytes) {
  const auto image = make_test_image(4, 4);
  const auto from_png = decode_clipboard_image(bytes(test_support::png_bytes(image)));
  const auto from_bmp = decode_clipboard_image(bytes(encode_test_bmp(image, true)));
  ASSERT_TRUE(from_png && from_bmp);
  EXPECT_EQ(from_png->pixels, image.pixels);
  EXPECT_EQ(from_bmp->pixels, image.pixels);
  // Bytes that are neither PNG nor BMP give an error rather than an image.
  EXPECT_FALSE(decode_clipboard_image(bytes("GIF89a....")));
}

// Names one damage and the edit that applies it to a valid 8 by 8 bitmap.
struct Damage {
  const char* name;
  void (*apply)(std::string&);
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class X11ClipboardBmpDamaged : public ::testing::TestWithParam<Damage> {};

// Whatever an owner sends, the answer is an error and never a crash or a
// read past the buffer.
TEST_P(X11ClipboardBmpDamaged, IsRejected) {
  std::string bmp = encode_test_bmp(make_test_image(8, 8), true);
  GetParam().apply(bmp);
  EXPECT_FALSE(decode_bmp(bytes(bmp)));
}

// Writes v little-endian over four bytes, as BMP stores its fields, so 0x7FFFFFFF becomes FF FF FF
// 7F; at + 4 must stay within the string.
void set_u32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Offsets follow the BMP header layout: 10 holds the pixel data offset, 14 the info header size,
// 18 the width, 22 the height, 28 the bit count and 30 the compression, and byte 0 starts the
// signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, X11ClipboardBmpDamaged,
    ::testing::Values(Damage{"truncated_pixels", [](std::string& s) { s.resize(s.size() - 1); }},
                      Damage{"truncated_header", [](std::string& s) { s.resize(20); }},
                      Damage{"huge_width", [](std::string& s) { set_u32(s, 18, 0x7FFFFFFF); }},
                      Damage{"zero_height", [](std::string& s) { set_u32(s, 22, 0); }},
                      Damage{"pixel_offset_past_end", [](std::string& s) { set_u32(s, 10, 0xFFFFFFF0); }},
                      Damage{"header_size_past_end", [](std::string& s) { set_u32(s, 14, 0x7FFFFFFF); }},
                      Damage{"rle_compression", [](std::string& s) { set_u32(s, 30, 1); }},
                      Damage{"sixteen_bit", [](std::string& s) { s[28] = 16; }},
                      Damage{"broken_mask", [](std::string& s) { set_u32(s, 54, 0x00FF00FF); }},
                      Damage{"not_a_bitmap", [](std::string& s) { s[0] = 'X'; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::clipboard_core
