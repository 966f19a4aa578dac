// The X window id behind a GTK window, kept apart because Xlib's headers
// define macros (Status, Bool) that clash with ours.
#pragma once

#include <gtk/gtk.h>

namespace orvane::platform {

// 0 when the window is not realised or not on X11.
unsigned long x11_window_id(GtkWindow* window);

}  // namespace orvane::platform
