// The shared clipboard core's names as the X11 transport uses them.
#pragma once

#include "platform/linux/clipboard_core/clock.h"
#include "platform/linux/clipboard_core/read_error.h"

namespace orvane::x11_clipboard {

using clipboard_core::Clock;
using clipboard_core::is_transient;
using clipboard_core::read_failure;
using clipboard_core::ReadError;
using clipboard_core::ReadResult;

}  // namespace orvane::x11_clipboard
