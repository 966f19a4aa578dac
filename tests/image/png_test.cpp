/*
 * Checks the PNG codec through the Result values of encode_png and decode_png, where failure shows
 * as a missing value with error text. Each tested size must round-trip byte for byte under both
 * effort settings. Malformed input and mismatched buffers must be refused, and a caller-given side
 * limit must hold on each dimension. A greyscale file built directly with spng must decode to
 * 8-bit RGBA.
 */
#include "image/png.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <memory>

namespace orvane::image {
namespace {

// Fills every RGBA byte from its own index, i * 13 + i / 5 cut to 8 bits, so neighbouring bytes
// and rows differ. A codec that dropped, reordered or smoothed bytes would then fail the equality
// check.
RgbaImage patterned(uint32_t width, uint32_t height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t{width} * height * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 13 + i / 5);
  return image;
}

class ImagePngEffort : public ::testing::TestWithParam<PngEffort> {};

TEST_P(ImagePngEffort, RoundTripsLosslessly) {
  // 1x1 is the smallest image possible, 7x3 has an odd width, and 256x200 gives many rows of a
  // larger width.
  for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{7u, 3u}, std::pair{256u, 200u}}) {
    const RgbaImage image = patterned(width, height);
    Result<std::vector<uint8_t>> png = encode_png(image, GetParam());
    ASSERT_TRUE(png.has_value()) << png.error();
    EXPECT_TRUE(looks_like_png(*png));
    Result<RgbaImage> decoded = decode_png(*png);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->width, width);
    EXPECT_EQ(decoded->height, height);
    EXPECT_EQ(decoded->pixels, image.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Efforts, ImagePngEffort, ::testing::Values(PngEffort::Fast, PngEffort::Small));

TEST(ImagePng, EncodeRefusesAMismatchedBufferOrNoPixels) {
  RgbaImage image = patterned(4, 4);
  // A 4x4 image needs 4 * 4 * 4 = 64 bytes. The encoder must refuse 63 bytes here, 68 bytes below,
  // and an image with no pixels at all.
  image.pixels.pop_back();
  EXPECT_FALSE(encode_png(image).has_value());
  image.pixels.resize(4 * 4 * 4 + 4);
  EXPECT_FALSE(encode_png(image).has_value());
  EXPECT_FALSE(encode_png(RgbaImage{}).has_value());
}

TEST(ImagePng, DecodeRejectsWhatIsNotAWholePng) {
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  Result<RgbaImage> not_png = decode_png(text);
  ASSERT_FALSE(not_png.has_value());
  EXPECT_NE(not_png.error().find("not a PNG"), std::string::npos);

  Result<std::vector<uint8_t>> png = encode_png(patterned(16, 16));
  ASSERT_TRUE(png.has_value());
  // Half the bytes still start with the PNG signature, so this input is refused for being
  // incomplete rather than for not being a PNG.
  const std::vector<uint8_t> truncated(png->begin(), png->begin() + static_cast<ptrdiff_t>(png->size() / 2));
  EXPECT_FALSE(decode_png(truncated).has_value());
  std::vector<uint8_t> corrupted = *png;
  // Offset 40 lies past the 33 bytes of signature and IHDR, inside the framing of the following
  // chunk, which that chunk's CRC covers.
  corrupted[40] ^= 0xff;
  EXPECT_FALSE(decode_png(corrupted).has_value());
  EXPECT_FALSE(decode_png({}).has_value());
}

TEST(ImagePng, DecodeRefusesImagesBeyondTheCallersSideLimit) {
  for (const auto& [width, height] : {std::pair{9u, 2u}, std::pair{2u, 9u}}) {
    Result<std::vector<uint8_t>> png = encode_png(patterned(width, height));
    ASSERT_TRUE(png.has_value());
    // The limit applies to each side separately and includes its own value: 9x2 and 2x9 both
    // exceed 8 but fit within 9.
    EXPECT_FALSE(decode_png(*png, 8).has_value()) << width << "x" << height;
    EXPECT_TRUE(decode_png(*png, 9).has_value()) << width << "x" << height;
  }
}

// Other programs put grey, palette and 16-bit PNGs on the clipboard; they
// all come out as 8-bit RGBA.
TEST(ImagePng, DecodesGreyToRgba) {
  struct Free {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
  };
  // The grey file is written with spng directly because the test needs a colour type other than
  // RGBA. The deleter frees the context on every exit, including a failed ASSERT.
  std::unique_ptr<spng_ctx, Free> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = 2;
  ihdr.height = 1;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
  ASSERT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
  uint8_t grey[] = {0, 200};
  ASSERT_EQ(spng_encode_image(ctx.get(), grey, sizeof grey, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  size_t size = 0;
  int rc = 0;
  // The returned buffer is owned here and released with free, whether or not the assertions below
  // pass.
  std::unique_ptr<void, decltype(&free)> buffer(spng_get_png_buffer(ctx.get(), &size, &rc), &free);
  ASSERT_TRUE(buffer);
  const auto* bytes = static_cast<const uint8_t*>(buffer.get());

  Result<RgbaImage> decoded = decode_png(std::span(bytes, size));
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  // Each grey value is copied into red, green and blue, and alpha is set to 255 because the grey
  // type carries no alpha.
  EXPECT_EQ(decoded->pixels, (std::vector<uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));
}

}  // namespace
}  // namespace orvane::image
