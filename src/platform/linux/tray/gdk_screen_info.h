// What the tray needs to know about the screen, from GDK. Main thread only,
// after GTK has been initialised.
#pragma once

#include <optional>
#include <utility>

#include "platform/linux/tray/sni_icon_rect.h"

namespace orvane::linux_tray {

// The factor from GDK's logical pixels to X11 root-window pixels; 1 when no
// display is open.
double gdk_scale();

// The monitor holding the physical point (x, y), or the nearest one.
std::optional<MonitorArea> monitor_area_at(double x, double y);

// Where the pointer is now, in physical pixels.
std::optional<std::pair<double, double>> pointer_position();

}  // namespace orvane::linux_tray
