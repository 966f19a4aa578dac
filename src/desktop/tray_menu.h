// The tray icon's menu and its look, which follow the desktop settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_settings.h"
#include "shell/app.h"
#include "shell/tray.h"

namespace orvane::desktop {

inline constexpr std::string_view kMenuOpen = "open";
inline constexpr std::string_view kMenuPauseCapture = "pause-capture";
inline constexpr std::string_view kMenuStartAtLogin = "start-at-login";
inline constexpr std::string_view kMenuQuit = "quit";

inline constexpr std::string_view kPausedTooltip = "Orvane (paused)";

std::vector<shell::TrayMenuItem> tray_menu_items(bool paused, bool launch_at_login);

// The icon as shown while capture is paused: a faded grey ghost of it with an
// amber pause sign over its lower right corner.
shell::RgbaImage paused_icon(const shell::RgbaImage& icon);

// Gives the tray icon the menu, picture and tooltip of the current settings.
void refresh_tray(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths);

// What a chosen menu entry does. Main thread.
void handle_tray_menu_choice(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                             const shell::TrayMenuChoice& choice);

}  // namespace orvane::desktop
