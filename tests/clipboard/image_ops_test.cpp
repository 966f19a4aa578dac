#include "clipboard/image_ops.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "clipboard/base64.h"
#include "fake_clipboard.h"
#include "image/png.h"

namespace orvane::clipboard {
namespace {

using test_support::solid_image;

constexpr char kRedPixelHash[] = "e1ddd6c1a17a9bbae049108c75fb7a98f28c9de857182875a55511ece9fc2870";

std::optional<RgbaImage> decode_base64_png(const std::optional<std::string>& base64) {
  if (!base64) return std::nullopt;
  Result<std::vector<uint8_t>> png = base64_decode(*base64);
  if (!png) return std::nullopt;
  Result<RgbaImage> image = image::decode_png(*png);
  if (!image) return std::nullopt;
  return *image;
}

std::vector<uint8_t> patterned_pixels(size_t count) {
  std::vector<uint8_t> pixels(count * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 7);
  return pixels;
}

TEST(ImageFingerprint, OfAnOpaqueRedPixel) {
  const std::vector<uint8_t> red = {255, 0, 0, 255};
  EXPECT_EQ(compute_image_hash(red, 1, 1), kRedPixelHash);
}

TEST(ImageFingerprint, CoversEveryByteAndTheSize) {
  std::vector<uint8_t> longer = {255, 0, 0, 255, 0};
  EXPECT_NE(compute_image_hash(longer, 1, 1), kRedPixelHash);
  const std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_NE(compute_image_hash(eight, 2, 1), compute_image_hash(eight, 1, 2));
  // Sizes beyond 32 bits take part in full.
  EXPECT_NE(compute_image_hash(eight, 1, 1), compute_image_hash(eight, (uint64_t{1} << 32) + 1, 1));
}

TEST(ImagePngBase64, IsLosslessAlphaIncluded) {
  const std::vector<uint8_t> pixels = patterned_pixels(37 * 23);
  const std::optional<RgbaImage> decoded = decode_base64_png(rgba_to_png_base64(pixels, 37, 23));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 37u);
  EXPECT_EQ(decoded->height, 23u);
  EXPECT_EQ(decoded->pixels, pixels);
}

TEST(ImagePngBase64, ALongerBufferShowsOnlyTheStatedPixels) {
  std::vector<uint8_t> pixels = patterned_pixels(6);
  const std::vector<uint8_t> stated(pixels.begin(), pixels.begin() + 4 * 4);
  const std::optional<RgbaImage> decoded = decode_base64_png(rgba_to_png_base64(pixels, 2, 2));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, stated);
  const std::optional<RgbaImage> thumbnail = decode_base64_png(generate_thumbnail_base64(pixels, 2, 2));
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, 80u);
}

struct Unencodable {
  std::string name;
  size_t bytes;
  uint64_t width;
  uint64_t height;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Unencodable& c, std::ostream* out) { *out << c.name; }

class ImageEncodersRefuse : public ::testing::TestWithParam<Unencodable> {};

TEST_P(ImageEncodersRefuse, WithNoResultWhileTheFingerprintStillWorks) {
  const Unencodable& c = GetParam();
  const std::vector<uint8_t> pixels(c.bytes, 9);
  EXPECT_EQ(rgba_to_png_base64(pixels, c.width, c.height), std::nullopt);
  EXPECT_EQ(generate_thumbnail_base64(pixels, c.width, c.height), std::nullopt);
  EXPECT_EQ(compute_image_hash(pixels, c.width, c.height).size(), 64u);
}

constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(Cases, ImageEncodersRefuse,
                         ::testing::Values(Unencodable{"ShorterBuffer", 4 * 4 - 1, 2, 2},
                                           Unencodable{"EmptyBuffer", 0, 1, 1}, Unencodable{"ZeroWidth", 16, 0, 4},
                                           Unencodable{"ZeroHeight", 16, 4, 0},
                                           Unencodable{"SizeOverflows", 16, kMax64 / 2, 4},
                                           Unencodable{"WiderThan32Bits", 16, (uint64_t{1} << 32) + 1, 1}),
                         [](const auto& info) { return info.param.name; });

struct ThumbnailCase {
  uint32_t width, height, thumb_width, thumb_height;
};

void PrintTo(const ThumbnailCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class ImageThumbnailSize : public ::testing::TestWithParam<ThumbnailCase> {};

TEST_P(ImageThumbnailSize, KeepsTheAspectWithTheLongerSideAt80) {
  const ThumbnailCase& c = GetParam();
  EXPECT_EQ(thumbnail_size(c.width, c.height), (shell::PhysicalSize{c.thumb_width, c.thumb_height}));
  const std::optional<RgbaImage> thumbnail =
      decode_base64_png(generate_thumbnail_base64(patterned_pixels(size_t{c.width} * c.height), c.width, c.height));
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, c.thumb_width);
  EXPECT_EQ(thumbnail->height, c.thumb_height);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageThumbnailSize,
                         ::testing::Values(ThumbnailCase{1920, 1080, 80, 45}, ThumbnailCase{2560, 1600, 80, 50},
                                           ThumbnailCase{160, 121, 80, 61}, ThumbnailCase{123, 457, 22, 80},
                                           ThumbnailCase{80, 80, 80, 80}, ThumbnailCase{40, 20, 80, 40},
                                           ThumbnailCase{1, 1, 80, 80}, ThumbnailCase{100, 1, 80, 1},
                                           ThumbnailCase{3, 1000, 1, 80}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(ImageThumbnail, AveragesTheAreaEachPixelCovers) {
  // 160x80, left half black, right half white, opaque: each thumbnail pixel
  // covers a 2x2 block that lies wholly in one half.
  RgbaImage image = solid_image(160, 80, {0, 0, 0, 255});
  for (uint32_t y = 0; y < 80; ++y) {
    for (uint32_t x = 80; x < 160; ++x) {
      for (int c = 0; c < 3; ++c) image.pixels[(size_t{y} * 160 + x) * 4 + c] = 255;
    }
  }
  const std::optional<RgbaImage> halves = decode_base64_png(generate_thumbnail_base64(image.pixels, 160, 80));
  ASSERT_TRUE(halves);
  ASSERT_EQ(halves->width, 80u);
  EXPECT_EQ(halves->pixels[(10 * 80 + 39) * 4], 0);
  EXPECT_EQ(halves->pixels[(10 * 80 + 40) * 4], 255);
  EXPECT_EQ(halves->pixels[(10 * 80 + 40) * 4 + 3], 255);

  // A checkerboard of single pixels with alpha 0 and 200 averages to 100:
  // the channels are averaged alike, alpha not used as a weight.
  RgbaImage checker = solid_image(160, 160, {50, 50, 50, 0});
  for (size_t i = 0; i < size_t{160} * 160; ++i) {
    const size_t x = i % 160, y = i / 160;
    if ((x + y) % 2 == 0) checker.pixels[i * 4 + 3] = 200;
  }
  const std::optional<RgbaImage> grey = decode_base64_png(generate_thumbnail_base64(checker.pixels, 160, 160));
  ASSERT_TRUE(grey);
  for (size_t i = 0; i < grey->pixels.size(); i += 4) {
    ASSERT_EQ(grey->pixels[i], 50);
    ASSERT_EQ(grey->pixels[i + 3], 100) << "pixel " << i / 4;
  }
}

}  // namespace
}  // namespace orvane::clipboard
