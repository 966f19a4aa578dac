// Which application owns a selection on X11, for "Never keep copies from"
// and the name shown beside an entry. Asks the server about windows only,
// never the owner about its content.
#pragma once

#include <optional>

#include "clipboard/ignored_apps.h"
#include "platform/linux/clipboard/xlib.h"

namespace orvane::x11_clipboard {

// The owner window is often an unmapped helper without a class of its own,
// so the search goes on, in this order, until a class is found: the window
// itself, its client leader (WM_CLIENT_LEADER), then the windows of the same
// client among the top-level ones and their children (the window manager's
// frames hold the client's windows one level down). The process's name
// (/proc/PID/comm, from _NET_WM_PID of any of those) is an alias, and the
// name itself when no class is found. Nothing for `None` or a window the
// server no longer knows.
std::optional<clipboard::OwnerApp> selection_owner_app(Display* display, Window owner);

}  // namespace orvane::x11_clipboard
