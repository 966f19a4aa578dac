#include "platform/linux/wayland_keys/wayland_desktop_keys.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/portal/portal_names.h"
#include "platform/linux/tray/gdk_screen_info.h"
#include "platform/linux/tray/tray_item.h"
#include "platform/linux/wayland_keys/session_choice.h"

namespace orvane::wayland_keys {

WaylandDesktopKeys::WaylandDesktopKeys(std::function<bool(std::string_view)> is_own_app_id)
    : compositor_line_(current_compositor_binding_line()) {
  portal_ = std::make_unique<portal::GlobalShortcutsPortal>([this] {
    std::function<void(const shell::TrayIconEvent&)> press;
    {
      std::lock_guard lock(press_mutex_);
      press = on_press_;
    }
    if (!press) return;
    // Where XWayland last saw the pointer: the best we know on Wayland.
    const auto pointer = linux_tray::pointer_position();
    const auto [x, y] = pointer.value_or(std::pair<double, double>{0, 0});
    press(linux_tray::click_at_point("global-shortcut", shell::MouseButton::Left, x, y));
  });
  keyboard_ = VirtualKeyboard::connect(std::move(is_own_app_id), paste_problem_);
  if (!keyboard_) {
    paste_problem_ += "; choosing an entry copies it, paste it with Ctrl+V";
    diagnostics::debug_log("wayland keys: no paste: " + paste_problem_);
    fmt::print(stderr, "orvane: pasting is not available: {}\n", paste_problem_);
  }
}

WaylandDesktopKeys::~WaylandDesktopKeys() = default;

Status WaylandDesktopKeys::grab_shortcut(const shell::Accelerator& combination,
                                         std::function<void(const shell::TrayIconEvent&)> on_press) {
  {
    std::lock_guard lock(press_mutex_);
    on_press_ = std::move(on_press);
  }
  // The desktop answers later (it may ask the user); the settings row reads
  // its answer through notice().
  platform::call_on_main([&] { portal_->bind(portal::portal_trigger(combination)); });
  return {};
}

void WaylandDesktopKeys::release_shortcut() {
  {
    std::lock_guard lock(press_mutex_);
    on_press_ = nullptr;
  }
  platform::call_on_main([&] { portal_->release(); });
}

std::optional<shell::ForeignWindow> WaylandDesktopKeys::focused_window() {
  if (!keyboard_) return std::nullopt;
  return keyboard_->focused_window();
}

Result<bool> WaylandDesktopKeys::type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) {
  if (!keyboard_) return fail(paste_problem_);
  return keyboard_->type_into(window, keys);
}

shell::DesktopKeysNotice WaylandDesktopKeys::notice() {
  shell::DesktopKeysNotice notice{.paste_problem = keyboard_ ? "" : paste_problem_};
  const auto state = portal_->state();
  using Phase = portal::GlobalShortcutsPortal::Phase;
  if (state.phase == Phase::Bound) notice.shortcut_trigger = state.trigger;
  if (state.phase == Phase::Unavailable || state.phase == Phase::Refused) {
    notice.shortcut_problem = state.problem;
    // Either way a binding of the compositor's own does the same.
    notice.compositor_line = compositor_line_;
  }
  return notice;
}

}  // namespace orvane::wayland_keys
