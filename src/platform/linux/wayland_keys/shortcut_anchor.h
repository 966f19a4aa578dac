// Where the panel opens when the shortcut is pressed on a Wayland session.
// XWayland follows the pointer only over X windows: over a Wayland window the
// position it reports is stale. So the pointer is used only while it is over
// an X window; otherwise the panel opens centred near the top of the primary
// monitor. Main thread.
#pragma once

#include <utility>

namespace orvane::wayland_keys {

// A point in physical pixels to open the panel under.
std::pair<double, double> shortcut_anchor();

}  // namespace orvane::wayland_keys
