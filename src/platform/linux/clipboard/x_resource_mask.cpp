/*
 * Returns the resource mask stored in the Xlib display connection.
 */
#include "platform/linux/clipboard/x_resource_mask.h"

#include <X11/Xlibint.h>

namespace orvane::x11_clipboard {

unsigned long x_resource_mask(_XDisplay* display) { return display->resource_mask; }

}  // namespace orvane::x11_clipboard
