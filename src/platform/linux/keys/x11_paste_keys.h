// Typing a key combination into the focused window through XTest, as if the
// user pressed it. Main thread only.
#pragma once

#include "platform/linux/keys/xlib.h"

#include "shell/desktop_keys.h"
#include "shell/result.h"

namespace orvane::x11_keys {

// Releases every modifier key still held down (the Alt of Alt+digit would
// otherwise turn Ctrl+V into Ctrl+Alt+V), then presses and releases `keys`.
Status type_combination(Display* display, const shell::Accelerator& keys);

}  // namespace orvane::x11_keys
