// Places the panel window under the tray icon: picks the monitor that holds
// the icon, then moves and sizes the window so the icon's centre sits above
// the panel's middle and the window reaches down to the bottom of the work
// area.
#pragma once

#include <optional>
#include <string_view>

#include "panel/logical_rect.h"
#include "shell/geometry.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace orvane::panel {

// Logical width a tray icon is expected to have; the monitor whose scale
// factor reads the icon closest to it is the icon's monitor.
inline constexpr double EXPECTED_TRAY_WIDTH = 34;
inline constexpr double TRAY_WIDTH_WEIGHT = 10;
// The page draws the panel PANEL_WIDTH wide at the window's right edge and,
// where the window is wide enough, the preview card to its left,
// PANEL_CARD_GAP apart. The card takes 680 at most and 420 at least.
inline constexpr double PANEL_WIDTH = 680;
inline constexpr double PANEL_CARD_GAP = 8;
inline constexpr double PREVIEW_CARD_MIN_WIDTH = 420;
// The window with the widest card: 680 + 8 + 680.
inline constexpr double PANEL_WINDOW_WIDTH = 1368;
// The narrowest window that still holds a card beside the panel.
inline constexpr double PANEL_WINDOW_WITH_CARD_MIN_WIDTH = PANEL_WIDTH + PANEL_CARD_GAP + PREVIEW_CARD_MIN_WIDTH;
// Least height, and the room below the icon needed to open downward.
inline constexpr double PANEL_MIN_HEIGHT = 520;
// From the widest window's left edge to the panel's middle: 680 + 8 + 340.
inline constexpr double TRAY_ANCHOR_OFFSET = PANEL_WINDOW_WIDTH - PANEL_WIDTH / 2;

// The window's width in a work area `work_width` logical pixels wide: the
// widest window where it fits, else as wide as the work area while a card
// still fits beside the panel, else the panel alone (narrowed to the work
// area if need be). The page shows the card only in a window wide enough
// for it, so it learns from the width alone whether the card fits.
double panel_window_width(double work_width);

// The icon's rectangle in logical pixels as read with scale factor `scale`.
LogicalRect logical_tray_rect(const shell::Rect& rect, double scale);

// How implausible it is that the icon lies on `monitor`; lower is better,
// NaN for nonsense input. Writes the "monitor_score" line.
double monitor_score(const shell::Monitor& monitor, const shell::Rect& tray);

// Where the window goes on `monitor`, and its size: wholly inside the work
// area, the panel's middle under the icon's centre as far as the work area
// allows, reaching down to the work area's bottom, PANEL_MIN_HEIGHT high at
// least unless the work area is lower.
struct Placement {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
// `at_pointer`: the rectangle stands for the pointer (the global shortcut),
// not for a tray icon. The panel then goes under the pointer wherever it is:
// where a window with the card on the panel's left would push the panel
// away from the pointer, the window is narrowed to end at the panel's right
// edge (the page shows the card only where the width leaves room for it).
Placement place_under_tray(const shell::Monitor& monitor, const LogicalRect& tray, bool at_pointer = false);

// The id of the click that places the panel at the pointer.
inline constexpr std::string_view kAtPointerClickId = "global-shortcut";

// Moves and sizes `window` for a click on the tray icon. Every failure is
// logged and ends the placement; the caller shows the window regardless.
// Returns the icon's rectangle in logical desktop pixels as read on the
// monitor chosen, when one was chosen with a usable scale.
std::optional<LogicalRect> position_window(shell::Window& window, const shell::TrayIconEvent& click);

}  // namespace orvane::panel
