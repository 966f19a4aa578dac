// The X display the desktop keyboard code shares with GTK, the modifier
// masks of this keyboard, and an error trap that turns protocol errors into
// values. Main thread only.
#pragma once

#include "platform/linux/keys/xlib.h"

#include <cstdint>

namespace orvane::x11_keys {

// GTK's own X connection (we run on X11, XWayland included), or null.
Display* gtk_x_display();

// The X modifier mask for our modifier bits on this keyboard (Super and Alt
// are looked up in the modifier map; Mod4 and Mod1 when they are unmapped).
unsigned int x_modifier_mask(Display* display, uint32_t modifiers);

// NumLock, CapsLock and ScrollLock: modifiers whose state must not decide
// whether a shortcut matches.
unsigned int lock_modifier_masks(Display* display);

// Collects the X errors of the requests made while it lives; `pop` syncs and
// answers the last error code (0: none).
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  int pop();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  bool popped_ = false;
};

}  // namespace orvane::x11_keys
