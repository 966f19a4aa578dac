// A rectangle in logical desktop pixels.
#pragma once

namespace orvane::panel {

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  // Edges count as inside; NaN is never inside.
  bool contains(double px, double py) const { return x <= px && px <= x + width && y <= py && py <= y + height; }
};

}  // namespace orvane::panel
