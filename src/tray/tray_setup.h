// The tray icon: created at set-up; a left click toggles the panel, a right
// click quits.
#pragma once

#include <string_view>

#include "shell/app.h"
#include "shell/result.h"
#include "shell/tray.h"

namespace orvane::tray {

inline constexpr std::string_view TRAY_ID = "orvane-tray";
// The id the shell gives a tray icon declared in the configuration.
inline constexpr std::string_view DEFAULT_TRAY_ID = "main";
// Relative to the current directory, like a developer's checkout.
inline constexpr std::string_view TRAY_ICON_PATH = "icons/32x32.png";
inline constexpr std::string_view kTrayTooltip = "Orvane";

// Creates the tray icon and installs the pointer monitor. Fails only when the
// shell cannot build the tray icon.
Status setup_tray(const shell::AppHandle& app);

// The tray icon's event handler: acts on button releases only.
void handle_tray_event(const shell::AppHandle& app, const shell::TrayIconEvent& event);

}  // namespace orvane::tray
