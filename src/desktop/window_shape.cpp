/*
 * Turns the page's JSON list of rectangles into whole-pixel logical rectangles for the panel
 * window. Each field goes through one validator that requires a finite number within a fixed
 * bound. The first bad field stops the read with an error naming its index and key. Valid
 * rectangles are then widened outward, clipped at zero and kept in the order given.
 */
#include "desktop/window_shape.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace orvane::desktop {
namespace {

// Far beyond any screen; keeps the integer conversion of the platform safe.
constexpr double kLargestCoordinate = 1 << 20;

Result<double> finite_number(const nlohmann::json& rect, const char* key, size_t index) {
  const auto found = rect.find(key);
  // is_number accepts integers and floating values alike; a string or null holding digits is
  // refused.
  if (found == rect.end() || !found->is_number()) return fail(fmt::format("rects[{}].{} must be a number", index, key));
  const double value = found->get<double>();
  // Example: with the bound 2^20, an x of 2000000 is refused, while any accepted x plus width
  // stays below 2^21.
  if (!std::isfinite(value) || std::abs(value) > kLargestCoordinate) {
    return fail(fmt::format("rects[{}].{} is out of range", index, key));
  }
  return value;
}

}  // namespace

Result<std::vector<shell::LogicalRect>> read_shape_rects(const nlohmann::json& rects) {
  if (!rects.is_array()) return fail("rects must be an array");
  if (rects.size() > kMaxShapeRects) return fail(fmt::format("at most {} rects", kMaxShapeRects));
  std::vector<shell::LogicalRect> shape;
  for (size_t i = 0; i < rects.size(); ++i) {
    const nlohmann::json& rect = rects[i];
    if (!rect.is_object()) return fail(fmt::format("rects[{}] must be an object", i));
    auto x = finite_number(rect, "x", i);
    if (!x) return fail(x.error());
    auto y = finite_number(rect, "y", i);
    if (!y) return fail(y.error());
    auto width = finite_number(rect, "width", i);
    if (!width) return fail(width.error());
    auto height = finite_number(rect, "height", i);
    if (!height) return fail(height.error());
    if (*width < 0 || *height < 0) return fail(fmt::format("rects[{}] has a negative size", i));

    // Example: x 2.5 and width 3.2 give left 2 and right ceil(5.7) = 6, so width 4. x -3 and width
    // 5 clip to left 0 and right 2, so width 2.
    const double left = std::max(0.0, std::floor(*x));
    const double top = std::max(0.0, std::floor(*y));
    const double right = std::ceil(*x + *width);
    const double bottom = std::ceil(*y + *height);
    // A zero width is dropped even when rounding would give it a pixel (x 2.5 gives left 2, right
    // 3). A rectangle wholly left of or above zero ends with right or bottom not past its clipped
    // edge.
    if (right <= left || bottom <= top || *width == 0 || *height == 0) continue;
    shape.push_back({.x = left, .y = top, .width = right - left, .height = bottom - top});
  }
  return shape;
}

}  // namespace orvane::desktop
