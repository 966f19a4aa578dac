// Tells a real loss of the keyboard focus from a passing keyboard grab. A
// passive key grab (ours for the global shortcut, or another application's)
// sends the focused window a focus-out while the key is down, yet the X
// input focus stays where it was; the panel must not hide for that.
#pragma once

namespace orvane::x11_keys {

// True when the X input focus is `xid` or a window inside it. Main thread.
bool x_focus_within(unsigned long xid);

}  // namespace orvane::x11_keys
