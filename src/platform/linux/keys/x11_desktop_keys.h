// The desktop keyboard facilities on X11: the global shortcut, the focused
// window and the paste key. Callable from any thread; the X work is done on
// the main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/linux/keys/x11_shortcut_grab.h"
#include "shell/desktop_keys.h"

namespace orvane::x11_keys {

class X11DesktopKeys : public shell::DesktopKeys {
 public:
  // Null when GTK does not run on an X display. `is_own` tells our own
  // windows apart. Main thread.
  static std::unique_ptr<X11DesktopKeys> create(std::function<bool(unsigned long)> is_own);

  Status grab_shortcut(const shell::Accelerator& combination,
                       std::function<void(const shell::TrayIconEvent&)> on_press) override;
  void release_shortcut() override;
  std::optional<shell::ForeignWindow> focused_window() override;
  Result<bool> type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) override;

 private:
  X11DesktopKeys(_XDisplay* display, std::function<bool(unsigned long)> is_own);

  _XDisplay* display_;
  std::function<bool(unsigned long)> is_own_;
  std::unique_ptr<X11ShortcutGrab> grab_;  // main thread only
};

}  // namespace orvane::x11_keys
