// A StatusNotifierItem host tells the item where the pointer was when the
// icon was clicked, never where the icon is. The panel placement wants the
// icon's rectangle, so one is derived from the point and the monitor around
// it. No toolkit types here, so the rule can be tested on its own.
#pragma once

#include "shell/geometry.h"

namespace orvane::linux_tray {

// A monitor in logical desktop pixels (origin top-left, y down), as the
// toolkit reports it, with the factor from logical to physical pixels.
struct MonitorArea {
  double x = 0, y = 0, width = 0, height = 0;
  double work_x = 0, work_y = 0, work_width = 0, work_height = 0;
  double scale = 1;
};

// Logical width and height of the derived icon box: the width a tray icon is
// expected to have, so the placement's monitor scoring picks this monitor.
inline constexpr double kSniIconBox = 34;

// The icon's rectangle, in physical pixels, for a click at physical point
// (px, py) on `monitor`. Horizontally a 34-wide box centred on the point.
// Vertically:
//  - point above the work area (a top panel): the box spans the panel, from
//    the monitor's top to the work area's top, so the window opens right
//    under the panel;
//  - point below the work area (a bottom panel): the box spans the panel
//    from the work area's bottom down, so the window opens right above it;
//  - otherwise (a side panel, or no panel reserved space): a 34-high box
//    centred on the point, kept on the monitor, so the window opens just
//    under the pointer (or above it near the bottom).
shell::Rect icon_rect_from_point(double px, double py, const MonitorArea& monitor);

}  // namespace orvane::linux_tray
