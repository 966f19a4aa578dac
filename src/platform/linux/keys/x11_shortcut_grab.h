// A key combination grabbed on the root window, so that it reaches us
// whichever window has the focus. Its presses are seen by a GDK event filter
// on the main loop. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "shell/desktop_keys.h"
#include "shell/result.h"

// Xlib stays out of this header (it is included by the application object).
struct _XDisplay;
union _XEvent;

namespace orvane::x11_keys {

class X11ShortcutGrab {
 public:
  X11ShortcutGrab();
  ~X11ShortcutGrab();
  X11ShortcutGrab(const X11ShortcutGrab&) = delete;
  X11ShortcutGrab& operator=(const X11ShortcutGrab&) = delete;

  // Grabs `combination` in place of the current one; on failure the current
  // grab stays and the error says why ("is in use by another application").
  Status grab(const shell::Accelerator& combination, std::function<void()> on_press);
  void release();

  // For the event filter: true when `event` was a press or release of ours.
  bool handle(const _XEvent& event);

  // The keyboard mapping changed (another layout, setxkbmap): the same
  // combination now sits on another key, so it is grabbed there instead.
  void follow_keyboard_mapping();

 private:
  Status grab_keys(unsigned int keycode, unsigned int modifiers);

  struct Grabbed {
    unsigned int keycode = 0;  // 0: the combination has no key in this layout
    unsigned int modifiers = 0;
    shell::Accelerator combination;
  };

  _XDisplay* display_ = nullptr;
  std::optional<Grabbed> grabbed_;
  std::function<void()> on_press_;
  bool held_ = false;               // a press seen and its release not yet: key repeat
  unsigned long keys_changed_ = 0;  // the keymap signal handler
};

}  // namespace orvane::x11_keys
