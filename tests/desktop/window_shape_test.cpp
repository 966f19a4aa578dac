/*
 * Checks how read_shape_rects turns a JSON list of logical rectangles into whole-pixel
 * LogicalRects. Each rectangle's edges are widened outward to whole pixels and then clipped at
 * zero. A rectangle that ends up empty is left out, and any malformed entry makes the whole list
 * fail.
 */
#include "desktop/window_shape.h"

#include <gtest/gtest.h>

namespace orvane::desktop::test {
namespace {

using nlohmann::json;
using shell::LogicalRect;

TEST(ReadShapeRects, WidensToWholePixelsClipsAtZeroAndDropsEmptyOnes) {
  // Widened outward: 264.4 floors to 264, and the right edge 684.4 ceils to 685, giving width 421;
  // 120.6 and the bottom edge 320.8 give 120 and 201. {-3,-2,10,5} reaches to 7 and 3, so clipping
  // gives {0,0,7,3}. The zero-width entry and the one lying wholly left of zero are dropped.
  const auto rects = read_shape_rects(json::parse(R"([
      {"x": 688, "y": 0, "width": 680, "height": 946},
      {"x": 264.4, "y": 120.6, "width": 420, "height": 200.2},
      {"x": -3, "y": -2, "width": 10, "height": 5},
      {"x": 5, "y": 5, "width": 0, "height": 40},
      {"x": -20, "y": 0, "width": 10, "height": 10}
  ])"));
  ASSERT_TRUE(rects) << rects.error();
  EXPECT_EQ(*rects, (std::vector<LogicalRect>{{688, 0, 680, 946}, {264, 120, 421, 201}, {0, 0, 7, 3}}));
}

TEST(ReadShapeRects, AnEmptyListIsAnEmptyShape) {
  const auto rects = read_shape_rects(json::array());
  ASSERT_TRUE(rects);
  EXPECT_TRUE(rects->empty());
}

TEST(ReadShapeRects, RefusesWhatIsNotAListOfFiniteRectangles) {
  // In turn: an object instead of a list, a list element that is an array, a missing height, a
  // quoted number, a negative width and a coordinate of 1e300.
  const char* refused[] = {
      R"({"x": 0})",
      R"([[0, 0, 10, 10]])",
      R"([{"x": 0, "y": 0, "width": 10}])",
      R"([{"x": "0", "y": 0, "width": 10, "height": 10}])",
      R"([{"x": 0, "y": 0, "width": -1, "height": 10}])",
      R"([{"x": 1e300, "y": 0, "width": 10, "height": 10}])",
  };
  for (const char* text : refused) EXPECT_FALSE(read_shape_rects(json::parse(text))) << text;
  json many = json::array();
  // Each of these 33 one-pixel rectangles is valid alone, so the refusal comes from their count.
  for (int i = 0; i < 33; ++i) many.push_back({{"x", i}, {"y", 0}, {"width", 1}, {"height", 1}});
  EXPECT_FALSE(read_shape_rects(many));
}

}  // namespace
}  // namespace orvane::desktop::test
