#include "platform/linux/tray/gdk_screen_info.h"

#include <gdk/gdk.h>

namespace orvane::linux_tray {

double gdk_scale() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || gdk_display_get_n_monitors(display) == 0) return 1;
  // On X11 GDK has one scale for the whole screen.
  const int scale = gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, 0));
  return scale > 0 ? scale : 1;
}

std::optional<MonitorArea> monitor_area_at(double x, double y) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  const double scale = gdk_scale();
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, static_cast<int>(x / scale), static_cast<int>(y / scale));
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  MonitorArea area;
  area.x = geometry.x;
  area.y = geometry.y;
  area.width = geometry.width;
  area.height = geometry.height;
  area.work_x = work.x;
  area.work_y = work.y;
  area.work_width = work.width;
  area.work_height = work.height;
  area.scale = gdk_monitor_get_scale_factor(monitor);
  return area;
}

std::optional<std::pair<double, double>> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const double scale = gdk_scale();
  return std::pair<double, double>{x * scale, y * scale};
}

}  // namespace orvane::linux_tray
