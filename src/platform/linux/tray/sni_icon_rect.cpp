/*
 * Turns a click point in physical pixels into an icon rectangle. The point is divided by the
 * monitor's scale into logical pixels, the vertical extent is chosen against the work area, and
 * the box is scaled back with rounding converters that saturate.
 */
#include "platform/linux/tray/sni_icon_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::linux_tray {

namespace {

int32_t to_int32(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

uint32_t to_uint32(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<uint32_t>(std::clamp(std::round(value), 0.0, 4294967295.0));
}

}  // namespace

shell::Rect icon_rect_from_point(double px, double py, const MonitorArea& m) {
  // A non-finite, zero or negative scale falls back to 1, so the divisions below never produce
  // infinities or NaN.
  const double scale = std::isfinite(m.scale) && m.scale > 0 ? m.scale : 1;
  const double x = px / scale;
  const double y = py / scale;
  const double work_bottom = m.work_y + m.work_height;
  const double monitor_bottom = m.y + m.height;

  double top = 0;
  double height = kSniIconBox;
  if (y < m.work_y && m.work_y > m.y) {
    top = m.y;
    height = m.work_y - m.y;
  } else if (y >= work_bottom && monitor_bottom > work_bottom) {
    top = work_bottom;
    height = monitor_bottom - work_bottom;
  } else {
    // The box is clamped onto the monitor. On a monitor from y 0 to 1080, a click at y 1070 gives
    // min(1053, 1046), so the top is 1046.
    top = std::max(m.y, std::min(y - kSniIconBox / 2, monitor_bottom - kSniIconBox));
  }

  shell::Rect rect;
  rect.position = shell::PhysicalPosition{to_int32((x - kSniIconBox / 2) * scale), to_int32(top * scale)};
  rect.size = shell::PhysicalSize{to_uint32(kSniIconBox * scale), std::max<uint32_t>(1, to_uint32(height * scale))};
  return rect;
}

}  // namespace orvane::linux_tray
