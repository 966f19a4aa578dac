/*
 * Serves the desktop keyboard interface on Wayland by delegating. The shortcut always goes through
 * the GlobalShortcuts portal. Typing goes to the virtual keyboard when connect succeeded, and
 * otherwise to the RemoteDesktop portal made in its place. The press callback is shared between
 * callers and the portal's callback under press_mutex_, while portal calls are handed to the main
 * thread. notice() turns both portals' states into what the settings row shows.
 */
#include "platform/linux/wayland_keys/wayland_desktop_keys.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/portal/portal_names.h"
#include "platform/linux/tray/tray_item.h"
#include "platform/linux/wayland_keys/session_choice.h"
#include "platform/linux/wayland_keys/shortcut_anchor.h"
#include "sql/config_dir.h"

namespace orvane::wayland_keys {

WaylandDesktopKeys::WaylandDesktopKeys(std::function<bool(std::string_view)> is_own_app_id)
    : compositor_line_(current_compositor_binding_line()) {
  portal_ = std::make_unique<portal::GlobalShortcutsPortal>([this] {
    // The callback is copied under the lock and called after it is released, so a grab or release
    // on another thread cannot swap it mid-call, and the callee may grab or release again without
    // deadlock.
    std::function<void(const shell::TrayIconEvent&)> press;
    {
      std::lock_guard lock(press_mutex_);
      press = on_press_;
    }
    if (!press) return;
    const auto [x, y] = shortcut_anchor();
    press(linux_tray::click_at_point("global-shortcut", shell::MouseButton::Left, x, y));
  });
  // On failure connect fills paste_problem_ with the reason, which the log below reports.
  keyboard_ = VirtualKeyboard::connect(std::move(is_own_app_id), paste_problem_);
  if (!keyboard_) {
    diagnostics::debug_log("wayland keys: no virtual keyboard (" + paste_problem_ +
                           "); trying the RemoteDesktop portal");
    remote_ = std::make_unique<portal::RemoteDesktopPortal>(sql::default_config_dir() / "remote-desktop-token");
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
  if (keyboard_) return keyboard_->focused_window();
  // The portal's keyboard types into whatever has the focus; these desktops
  // tell no one which window that is (so no terminal is recognised).
  if (remote_ && remote_->problem().empty()) return shell::ForeignWindow{};
  return std::nullopt;
}

Result<bool> WaylandDesktopKeys::type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) {
  if (keyboard_) return keyboard_->type_into(window, keys);
  // remote_ exists here because the constructor makes it whenever keyboard_ is null; the window
  // goes unused since the portal types into whatever has the focus.
  if (auto typed = remote_->type(keys); !typed) return std::unexpected(typed.error());
  return true;
}

shell::DesktopKeysNotice WaylandDesktopKeys::notice() {
  shell::DesktopKeysNotice notice;
  // A paste problem shows only when there is no virtual keyboard and the portal names one.
  if (!keyboard_ && !remote_->problem().empty()) {
    notice.paste_problem = fmt::format("{}; choosing an entry copies it, paste it with Ctrl+V", remote_->problem());
  }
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
