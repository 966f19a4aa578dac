// The desktop keyboard facilities on X11: the global shortcut, the focused
// window and the paste key. Callable from any thread; the X work is done on
// the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/linux/keys/x11_shortcut_grab.h"
#include "platform/linux/keys/x11_typing_hold.h"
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
  std::optional<shell::ForeignWindow> window_now(const shell::ForeignWindow& remembered) override;
  bool request_focus(const shell::ForeignWindow& window) override;
  bool has_focus(const shell::ForeignWindow& window) override;
  Status copy_clipboard_to_primary() override;
  void hold_typing() override;
  void release_typing() override;
  bool wait_until_pasted(std::chrono::milliseconds at_most) override;

 private:
  X11DesktopKeys(_XDisplay* display, std::function<bool(unsigned long)> is_own);

  _XDisplay* display_;
  std::function<bool(unsigned long)> is_own_;
  std::unique_ptr<X11ShortcutGrab> grab_;  // main thread only
  std::unique_ptr<TypingHold> hold_;       // main thread only
  // Content requests answered before the paste key was typed.
  std::atomic<uint64_t> served_before_paste_{0};
};

}  // namespace orvane::x11_keys
