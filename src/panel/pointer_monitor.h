// The system-wide pointer monitor: a press that goes to another application
// hides the panel; motion over the panel becomes native-mouse-moved, leaving
// it native-mouse-left, for the page's hover effects.
#pragma once

#include "shell/app.h"

namespace orvane::panel {

// Fills the panel's application handle and installs the monitor, once per process; later calls
// only log. Never fails.
void install_global_click_monitor(const shell::AppHandle& app);

// Called on the main thread for every press and motion that goes to another
// application, in desktop logical pixels. Acts only while the panel is
// visible; a press while it is hidden only tells the panel that a new click
// began (HidingClick).
void click_outside_handler(const shell::PointerEvent& event);

}  // namespace orvane::panel
