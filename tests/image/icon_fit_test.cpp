#include "image/icon_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane::image {
namespace {

shell::RgbaImage solid(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
  shell::RgbaImage image{width, height, {}};
  for (uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
  return image;
}

std::array<int, 4> at(const shell::RgbaImage& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Every side offered, from a smaller and a larger picture: the result is
// exactly side × side and an opaque picture stays opaque edge to edge.
TEST(FitIcon, EverySideOfferedComesOutSquareAndWhole) {
  for (const uint32_t source : {32u, 128u}) {
    for (const uint32_t side : kTrayIconSides) {
      SCOPED_TRACE(testing::Message() << source << " -> " << side);
      const auto fitted = fit_icon(solid(source, source, {200, 100, 50, 255}), side);
      ASSERT_TRUE(fitted);
      ASSERT_EQ(fitted->width, side);
      ASSERT_EQ(fitted->height, side);
      ASSERT_EQ(fitted->pixels.size(), static_cast<size_t>(side) * side * 4);
      EXPECT_EQ(at(*fitted, 0, 0), (std::array<int, 4>{200, 100, 50, 255}));
      EXPECT_EQ(at(*fitted, side - 1, side - 1), (std::array<int, 4>{200, 100, 50, 255}));
    }
  }
}

// A wide picture keeps its aspect: centred, with transparent bands above
// and below, never stretched or cut.
TEST(FitIcon, AWidePictureIsCentredWithTransparentMargins) {
  const auto fitted = fit_icon(solid(40, 20, {10, 20, 30, 255}), 28);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(at(*fitted, 0, 0)[3], 0);
  EXPECT_EQ(at(*fitted, 27, 27)[3], 0);
  EXPECT_EQ(at(*fitted, 0, 14), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(at(*fitted, 27, 14), (std::array<int, 4>{10, 20, 30, 255}));
  // 14 rows of picture between 7 rows of margin each side.
  EXPECT_EQ(at(*fitted, 0, 6)[3], 0);
  EXPECT_EQ(at(*fitted, 0, 7)[3], 255);
  EXPECT_EQ(at(*fitted, 0, 20)[3], 255);
  EXPECT_EQ(at(*fitted, 0, 21)[3], 0);
}

// Transparent pixels carry black here; averaged with the opaque white next
// to them they must not darken the edge (the fringe of a straight average).
TEST(FitIcon, TransparentPixelsLeaveNoDarkFringe) {
  shell::RgbaImage icon{2, 1, {255, 255, 255, 255, 0, 0, 0, 0}};
  const auto fitted = fit_icon(icon, 1);
  ASSERT_TRUE(fitted);
  const auto pixel = at(*fitted, 0, 0);
  EXPECT_GE(pixel[0], 250);
  EXPECT_NEAR(pixel[3], 128, 1);
}

TEST(FitIcon, RefusesNothingToFitOrNowhereToFitIt) {
  EXPECT_FALSE(fit_icon(shell::RgbaImage{}, 16));
  EXPECT_FALSE(fit_icon(shell::RgbaImage{4, 4, std::vector<uint8_t>(10)}, 16));
  EXPECT_FALSE(fit_icon(solid(4, 4, {1, 2, 3, 4}), 0));
}

}  // namespace
}  // namespace orvane::image
