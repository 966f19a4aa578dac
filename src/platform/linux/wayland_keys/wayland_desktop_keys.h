// The desktop keyboard facilities of a Wayland session (the toolkit itself
// runs on XWayland, where an X grab and XTest reach only X windows): the
// shortcut through the GlobalShortcuts portal, or a line for the
// compositor's configuration where no portal offers it; the paste through a
// virtual keyboard where the compositor offers one, else through the
// RemoteDesktop portal's keyboard; copy only where neither is offered.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/linux/portal/global_shortcuts_portal.h"
#include "platform/linux/portal/remote_desktop_portal.h"
#include "platform/linux/wayland_keys/virtual_keyboard.h"
#include "shell/desktop_keys.h"

namespace orvane::wayland_keys {

class WaylandDesktopKeys : public shell::DesktopKeys {
 public:
  // Main thread. `is_own_app_id` tells our own windows apart in the
  // compositor's window list.
  explicit WaylandDesktopKeys(std::function<bool(std::string_view)> is_own_app_id);
  ~WaylandDesktopKeys() override;

  Status grab_shortcut(const shell::Accelerator& combination,
                       std::function<void(const shell::TrayIconEvent&)> on_press) override;
  void release_shortcut() override;
  std::optional<shell::ForeignWindow> focused_window() override;
  Result<bool> type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) override;
  shell::DesktopKeysNotice notice() override;

 private:
  std::mutex press_mutex_;
  std::function<void(const shell::TrayIconEvent&)> on_press_;  // guarded by press_mutex_
  std::unique_ptr<portal::GlobalShortcutsPortal> portal_;      // main thread
  std::unique_ptr<VirtualKeyboard> keyboard_;                  // null: no virtual keyboard
  std::string paste_problem_;                                  // why keyboard_ is null
  std::unique_ptr<portal::RemoteDesktopPortal> remote_;        // made where keyboard_ is null
  std::string compositor_line_;
};

}  // namespace orvane::wayland_keys
