// The settings that change how Orvane sits on the desktop: pausing capture
// and starting at login. Each is stored in the database (so it survives a
// restart), applied to the running process, shown in the tray and told to
// the page.
#pragma once

#include <filesystem>
#include <string_view>

#include "desktop/desktop_state.h"
#include "settings/setting_keys.h"
#include "shell/app.h"
#include "shell/result.h"

namespace orvane::desktop {

inline constexpr std::string_view kCapturePausedKey = settings::kCapturePaused;
inline constexpr std::string_view kLaunchAtLoginKey = settings::kLaunchAtLogin;
inline constexpr std::string_view kLaunchAtLoginProblemKey = settings::kLaunchAtLoginProblem;

// Events to the page, payloads {"paused": bool} and {"enabled": bool}.
inline constexpr std::string_view kCapturePausedEvent = "capture-paused-changed";
inline constexpr std::string_view kLaunchAtLoginEvent = "launch-at-login-changed";

struct DesktopPaths {
  std::filesystem::path config_dir;       // holds orvane.db
  std::filesystem::path autostart_entry;  // the XDG autostart file
  std::filesystem::path executable;       // what the autostart entry starts
};

// Where this process keeps them; found once, at the first call.
const DesktopPaths& process_desktop_paths();

// At start, before the clipboard monitor runs: reads both settings, applies
// the pause (to `state`) and makes the autostart entry agree. A setting that cannot be
// read counts as off; every failure is written to stderr and the log. When
// the entry cannot be written or removed, what is on disk holds: the tray,
// the stored row and kLaunchAtLoginProblemKey (the reason, which the
// settings row shows) say so.
void restore_desktop_settings(DesktopState& state, const DesktopPaths& paths);

// Stores the setting, then applies it, updates the tray icon and tells the
// page. On a failure to store, nothing changes and the error is answered.
// Callable from any thread; calls are applied one at a time.
Status set_capture_paused(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                          bool paused);
Status set_launch_at_login(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                           bool enabled);

// "true" / "false", as the settings table holds booleans.
bool setting_is_true(std::string_view value);

}  // namespace orvane::desktop
