/*
 * Checks area-average resizing on one-row and one-column grey images. Each target pixel is
 * expected to be the coverage-weighted mean of the source pixels beneath it. Bad sizes or short
 * buffers must be refused. grey_row builds the RGBA bytes so that expected results read as single
 * grey values.
 */
#include "image/resize.h"

#include <gtest/gtest.h>

namespace orvane::image {
namespace {

using Pixels = std::vector<uint8_t>;

// Each value becomes an opaque pixel with that value in all three colour channels, so a row of n
// values is 4n bytes.
Pixels grey_row(std::initializer_list<uint8_t> values) {
  Pixels pixels;
  for (uint8_t v : values) pixels.insert(pixels.end(), {v, v, v, 255});
  return pixels;
}

TEST(ImageResize, ShrinkingAveragesWholeAndPartlyCoveredPixels) {
  // 4 -> 2: each target pixel is the mean of two source pixels.
  Result<shell::RgbaImage> half = resize_area_average(grey_row({0, 100, 200, 250}), 4, 1, 2, 1);
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ(half->pixels, grey_row({50, 225}));
  // 3 -> 2: the middle pixel is split between both targets.
  Result<shell::RgbaImage> thirds = resize_area_average(grey_row({0, 90, 180}), 3, 1, 2, 1);
  ASSERT_TRUE(thirds.has_value());
  // Each target covers 1.5 sources: (0 + 0.5 * 90) / 1.5 = 30 and (0.5 * 90 + 180) / 1.5 = 150.
  EXPECT_EQ(thirds->pixels, grey_row({30, 150}));
}

TEST(ImageResize, EnlargingRepeatsOrBlendsNeighbours) {
  Result<shell::RgbaImage> doubled = resize_area_average(grey_row({10, 30}), 2, 1, 4, 1);
  ASSERT_TRUE(doubled.has_value());
  EXPECT_EQ(doubled->pixels, grey_row({10, 10, 30, 30}));
  // 2 -> 3: the middle target straddles both sources equally.
  Result<shell::RgbaImage> blended = resize_area_average(grey_row({10, 30}), 2, 1, 3, 1);
  ASSERT_TRUE(blended.has_value());
  // Each target covers 2/3 of a source. The middle one takes 1/3 of 10 and 1/3 of 30, giving (10 +
  // 30) / 2 = 20.
  EXPECT_EQ(blended->pixels, grey_row({10, 20, 30}));
}

TEST(ImageResize, WorksDownColumnsAsAcrossRows) {
  Result<shell::RgbaImage> column = resize_area_average(grey_row({0, 100, 200, 250}), 1, 4, 1, 2);
  ASSERT_TRUE(column.has_value());
  EXPECT_EQ(column->pixels, grey_row({50, 225}));
}

TEST(ImageResize, RefusesAShortBufferOrAnEmptySize) {
  // Three pixels are 12 bytes, short of the 16 that a 2x2 image needs. The next two cases give a
  // zero source width and a zero target width.
  EXPECT_FALSE(resize_area_average(grey_row({1, 2, 3}), 2, 2, 1, 1).has_value());
  EXPECT_FALSE(resize_area_average(grey_row({1}), 0, 1, 1, 1).has_value());
  EXPECT_FALSE(resize_area_average(grey_row({1}), 1, 1, 0, 1).has_value());
}

}  // namespace
}  // namespace orvane::image
