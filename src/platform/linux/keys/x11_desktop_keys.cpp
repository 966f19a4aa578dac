#include "platform/linux/keys/xlib.h"

#include "platform/linux/keys/x11_desktop_keys.h"

#include "platform/linux/keys/x11_focus.h"
#include "platform/linux/keys/x11_keys_display.h"
#include "platform/linux/keys/x11_paste_keys.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/tray/gdk_screen_info.h"
#include "platform/linux/tray/tray_item.h"

namespace orvane::x11_keys {

std::unique_ptr<X11DesktopKeys> X11DesktopKeys::create(std::function<bool(unsigned long)> is_own) {
  Display* display = gtk_x_display();
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11DesktopKeys>(new X11DesktopKeys(display, std::move(is_own)));
}

X11DesktopKeys::X11DesktopKeys(Display* display, std::function<bool(unsigned long)> is_own)
    : display_(display), is_own_(std::move(is_own)), grab_(std::make_unique<X11ShortcutGrab>()) {}

Status X11DesktopKeys::grab_shortcut(const shell::Accelerator& combination,
                                     std::function<void(const shell::TrayIconEvent&)> on_press) {
  return platform::call_on_main([&]() -> Status {
    return grab_->grab(combination, [on_press = std::move(on_press)] {
      // The pointer stands in for the tray icon: the panel opens where the
      // user is looking.
      const auto pointer = linux_tray::pointer_position();
      const auto [x, y] = pointer.value_or(std::pair<double, double>{0, 0});
      on_press(linux_tray::click_at_point("global-shortcut", shell::MouseButton::Left, x, y));
    });
  });
}

void X11DesktopKeys::release_shortcut() {
  platform::call_on_main([&] { grab_->release(); });
}

std::optional<shell::ForeignWindow> X11DesktopKeys::focused_window() {
  return platform::call_on_main([&] { return focused_foreign_window(display_, is_own_); });
}

Result<bool> X11DesktopKeys::type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) {
  return platform::call_on_main([&]() -> Result<bool> {
    if (!give_focus(display_, static_cast<Window>(window.id))) return false;
    if (auto typed = type_combination(display_, keys); !typed) return std::unexpected(typed.error());
    return true;
  });
}

}  // namespace orvane::x11_keys
