// What a capture stores of an owner's PNG: the RGBA pixels and nothing the
// owner added. And what it refuses before decoding: a size no clipboard
// image needs.
#include "image/png_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/png.h"
#include "support/png_files.h"

namespace orvane::image {
namespace {

using test_support::png_declaring;
using test_support::png_of;
using test_support::with_chunk_after_header;

// A 5 × 3 opaque RGBA image whose 15 pixels differ, so any change to the pixels shows in a
// comparison.
RgbaImage test_image() {
  RgbaImage image;
  image.width = 5;
  image.height = 3;
  for (uint32_t i = 0; i < 15; ++i) image.pixels.insert(image.pixels.end(), {uint8_t(i * 9), uint8_t(255 - i), 7, 255});
  return image;
}

// A plain byte search, used to check that a chunk type or note text is gone from a file.
bool contains(const std::vector<uint8_t>& bytes, const std::string& needle) {
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

TEST(PlainPng, DropsTheOwnersNotesAndKeepsThePixels) {
  const RgbaImage image = test_image();
  // Each chunk is inserted after IHDR one at a time. PLTE's 12 bytes make whole 3-byte palette
  // entries, so the file still decodes.
  const std::pair<std::string, std::string> chunks[] = {
      {"tEXt", std::string("Comment\0secret note", 19)},
      {"tIME", std::string("\x07\xea\x0c\x0c\x17\x3b\x00", 7)},
      {"gAMA", std::string("\x00\x00\xb1\x8f", 4)},
      {"PLTE", std::string("secret note\0", 12)},
  };
  for (const auto& [type, data] : chunks) {
    const auto owners = with_chunk_after_header(png_of(image), type, data);
    // The owner's file must decode first, so the test checks stripping and not a broken input.
    ASSERT_TRUE(decode_png(owners)) << type;
    const auto plain = plain_png(owners);
    ASSERT_TRUE(plain) << type;
    // Neither the chunk's type name nor its text may survive in the plain file.
    EXPECT_FALSE(contains(*plain, type)) << type;
    EXPECT_FALSE(contains(*plain, "secret note")) << type;
    auto decoded = decode_png(*plain);
    ASSERT_TRUE(decoded) << type << ": " << decoded.error();
    EXPECT_EQ(decoded->pixels, image.pixels) << type;
  }
}

TEST(PlainPng, AFileWithOnlyImageChunksComesBackAsItIs) {
  const auto png = png_of(test_image());
  // With nothing to strip, the same bytes come back and the shape is Plain.
  EXPECT_EQ(plain_png(png), png);
  EXPECT_EQ(plain_png_shape(png), PngShape::Plain);
}

// Screenshot tools write RGB as often as RGBA: stored as it is, it still
// decodes to the same opaque pixels.
TEST(PlainPng, TakesRgbWithoutAlphaAndItDecodesToTheSamePixels) {
  const RgbaImage image = test_image();
  // The second argument to png_of is the PNG colour type; 2 is truecolour without alpha.
  const auto rgb = with_chunk_after_header(png_of(image, 2), "tEXt", std::string("Software\0shot", 13));
  // Strippable: the file is not plain as it stands but can be made plain by dropping chunks.
  EXPECT_EQ(plain_png_shape(rgb), PngShape::Strippable);
  const auto plain = plain_png(rgb);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(contains(*plain, "tEXt"));
  auto decoded = decode_png(*plain);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->pixels, image.pixels);
}

struct NotPlainCase {
  const char* name;
  std::vector<uint8_t> png;
};
void PrintTo(const NotPlainCase& c, std::ostream* os) { *os << c.name; }

// Each file here is one plain_png must refuse, so its image has to be encoded again.
class NotPlain : public ::testing::TestWithParam<NotPlainCase> {};

// These must be encoded again from their pixels.
TEST_P(NotPlain, IsNotTakenAsItIs) { EXPECT_FALSE(plain_png(GetParam().png)); }

std::vector<uint8_t> with_bad_crc() {
  auto png = png_of(test_image());
  // 8 bytes of signature plus IHDR's 4-byte length and 4-byte type lead to its data; flipping a
  // bit there makes the stored CRC wrong.
  png[8 + 8 + 3] ^= 1;  // a byte of the IHDR data
  return png;
}

std::vector<uint8_t> truncated() {
  auto png = png_of(test_image());
  // IEND has no data, so its 12 bytes are just the length, type and CRC.
  png.resize(png.size() - 12);  // IEND gone
  return png;
}

// Grey is colour type 0. tRNS gives RGB a transparent colour, and an uppercase first letter in a
// type such as ABCD marks a critical chunk in PNG.
INSTANTIATE_TEST_SUITE_P(Files, NotPlain,
                         ::testing::Values(NotPlainCase{"Grey", png_of(test_image(), 0)},
                                           NotPlainCase{"RgbWithTransparentColour",
                                                        with_chunk_after_header(png_of(test_image(), 2), "tRNS",
                                                                                std::string("\0\0\0\xff\0\7", 6))},
                                           NotPlainCase{"UnknownCriticalChunk",
                                                        with_chunk_after_header(png_of(test_image()), "ABCD", "x")},
                                           NotPlainCase{"BadCrc", with_bad_crc()},
                                           NotPlainCase{"Truncated", truncated()}, NotPlainCase{"NotPng", {1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  uint32_t width;
  uint32_t height;
  bool refused;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PixelLimit : public ::testing::TestWithParam<LimitCase> {};

// The header alone decides: a file of a few kilobytes that declares
// 23170 x 23170 would need 2 GiB of pixels.
TEST_P(PixelLimit, RefusesFromTheHeaderAndSaysTheSize) {
  // png_declaring builds a file whose header declares the size but whose data is too short for it.
  const LimitCase& c = GetParam();
  const auto decoded = decode_png(png_declaring(c.width, c.height));
  ASSERT_FALSE(decoded);  // the data is short in every case
  // Decoding fails in every case, so the word "refused" is what tells a size refusal from an
  // ordinary decoding failure.
  const bool said_refused = decoded.error().find("refused") != std::string::npos;
  EXPECT_EQ(said_refused, c.refused) << decoded.error();
  if (c.refused) {
    // A refusal must name the declared size as WIDTHxHEIGHT.
    EXPECT_NE(decoded.error().find(std::to_string(c.width) + "x" + std::to_string(c.height)), std::string::npos)
        << decoded.error();
  }
}

// The cases straddle 8192 × 8192 = 67,108,864 pixels. 65535 × 1025 = 67,173,375 and 8192 × 8193
// are just over it, and 23170 × 23170 is about 537 million pixels, roughly 2 GiB at 4 bytes each.
INSTANTIATE_TEST_SUITE_P(Sizes, PixelLimit,
                         ::testing::Values(LimitCase{"Huge", 23170, 23170, true},
                                           LimitCase{"JustAbove", 8192, 8193, true},
                                           LimitCase{"Wide", 65535, 1025, true},
                                           LimitCase{"AtTheLimit", 8192, 8192, false},
                                           LimitCase{"Small", 640, 480, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::image
