// Showing and hiding the panel window, shared by the tray click, the window
// commands, the window-event handler and the pointer monitor.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "shell/app.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace orvane::tray {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view NATIVE_MOUSE_MOVED = "native-mouse-moved";
inline constexpr std::string_view NATIVE_MOUSE_LEFT = "native-mouse-left";

// Hides a visible panel; shows a hidden one, placed under the tray icon when
// `click` is given, else where it last was. Never fails.
void toggle_window(const shell::AppHandle& app,
                   const std::optional<shell::TrayIconEvent>& click);

// Called on every show, just before the window appears, while the window the
// user came from still has the focus. Set once at start, before the event
// loop runs.
void set_before_show_hook(std::function<void(shell::App&)> hook);

// Shows and focuses the window (errors ignored) and marks it visible.
void show_panel_window(shell::Window& window);

// Tells the page the pointer has left (once APP_HANDLE is set), forgets the
// pointer and hides the window. The visibility flags are the caller's.
void hide_panel_window(shell::Window& window);

// Body of the command `toggle_main_window`: toggles without placement.
void toggle_main_window(const shell::AppHandle& app);

// Body of the command `hide_window`: hides the panel and resets the flags.
void hide_window(const shell::AppHandle& app);

}  // namespace orvane::tray
