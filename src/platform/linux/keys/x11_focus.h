// Which window of another application has the focus, and giving it back.
// Main thread only.
#pragma once

#include "platform/linux/keys/xlib.h"

#include <functional>
#include <optional>

#include "shell/desktop_keys.h"

namespace orvane::x11_keys {

// The top-level window with the focus: _NET_ACTIVE_WINDOW when a window
// manager keeps it, else the X input focus walked up to the window that
// carries WM_CLASS. Nothing when it is the root, none, or one of ours.
std::optional<shell::ForeignWindow> focused_foreign_window(Display* display, const std::function<bool(Window)>& is_own);

// `window` as it is now: its class, instance and _NET_WM_PID read again.
// Nothing when the window no longer exists.
std::optional<shell::ForeignWindow> window_as_now(Display* display, Window window);

// Focuses `window` (through the window manager when one runs, and directly).
// False when the window no longer exists or cannot take the focus.
bool give_focus(Display* display, Window window);

}  // namespace orvane::x11_keys
