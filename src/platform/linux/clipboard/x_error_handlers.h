// Xlib's error handlers are process-wide and its defaults end the process: a
// BadWindow from a requestor that went away, or a server that closes our
// connection, must not take the whole application down. Displays adopted here
// get errors recorded instead; every other display keeps the handler that was
// installed before ours.
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <atomic>

namespace orvane::x11_clipboard {

// `broken` is raised when the connection fails; the display must then only be
// closed. Call on the thread that will use the display.
void adopt_display(Display* display, std::atomic<bool>* broken);
void forget_display(Display* display);

// The code of the last protocol error reported on an adopted display by the
// calling thread, 0 when none; reading clears it.
int take_last_x_error();

}  // namespace orvane::x11_clipboard
