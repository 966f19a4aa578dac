// Typing into other Wayland applications through a virtual keyboard of our
// own (zwp_virtual_keyboard_manager_v1: sway, Hyprland, labwc, river,
// Wayfire), and knowing which window has the focus and what its app id is
// through the compositor's foreign-toplevel list.
//
// One connection to the compositor, served by a thread of its own that reads
// its events all the time (a client that stops reading is dropped by the
// compositor); calls from other threads are handed to that thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/desktop_keys.h"
#include "shell/result.h"

namespace orvane::wayland_keys {

class VirtualKeyboard {
 public:
  // Null, with the reason in `why_not`, when there is no Wayland display or
  // it offers no virtual keyboard. `is_own_app_id` tells our own windows
  // apart (the panel runs through XWayland and is listed too).
  static std::unique_ptr<VirtualKeyboard> connect(std::function<bool(std::string_view)> is_own_app_id,
                                                  std::string& why_not);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  // The toplevel with the focus now, with its app id as `wm_class`; an id of
  // 0 stands for "whatever has the focus" when the compositor lists no
  // windows. Nothing when one of ours has the focus.
  std::optional<shell::ForeignWindow> focused_window();

  // Waits (up to `focus_wait`) until `window` has the focus again, asks for
  // it when it does not come back by itself, then types `keys`. False when
  // the window has gone.
  Result<bool> type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys,
                         std::chrono::milliseconds focus_wait = std::chrono::milliseconds(1000));

  struct Connection;

 private:
  explicit VirtualKeyboard(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace orvane::wayland_keys
