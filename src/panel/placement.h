// Places the panel window under the tray icon: picks the monitor that holds
// the icon, then moves and sizes the window so the icon's centre sits above
// the panel's middle and the window reaches down to the bottom of the work
// area.
#pragma once

#include <optional>

#include "shell/geometry.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace orvane::panel {

// Logical width a tray icon is expected to have; the monitor whose scale
// factor reads the icon closest to it is the icon's monitor.
inline constexpr double EXPECTED_TRAY_WIDTH = 34;
inline constexpr double TRAY_WIDTH_WEIGHT = 10;
// The window holds the preview card (680), a gap (8) and the panel (680).
inline constexpr double PANEL_WINDOW_WIDTH = 1368;
// Least height, and the room below the icon needed to open downward.
inline constexpr double PANEL_MIN_HEIGHT = 520;
// From the window's left edge to the panel's middle: 680 + 8 + 340.
inline constexpr double TRAY_ANCHOR_OFFSET = 1028;

// The icon's rectangle in logical pixels as read with scale factor `scale`.
struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
LogicalRect logical_tray_rect(const shell::Rect& rect, double scale);

// How implausible it is that the icon lies on `monitor`; lower is better,
// NaN for nonsense input. Writes the "monitor_score" line.
double monitor_score(const shell::Monitor& monitor, const shell::Rect& tray);

// Where the window goes on `monitor`, and its height; the width is always
// PANEL_WINDOW_WIDTH.
struct Placement {
  double x = 0;
  double y = 0;
  double height = 0;
};
Placement place_under_tray(const shell::Monitor& monitor, const LogicalRect& tray);

// Moves and sizes `window` for a click on the tray icon. Every failure is
// logged and ends the placement; the caller shows the window regardless.
void position_window(shell::Window& window, const shell::TrayIconEvent& click);

}  // namespace orvane::panel
