// The running application on GTK: the App the core talks to.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/keys/x11_desktop_keys.h"
#include "platform/linux/page_bridge.h"
#include "platform/linux/panel_window.h"
#include "platform/linux/tray/linux_tray.h"
#include "platform/linux/tray/pointer_source.h"
#include "platform/linux/worker_pool.h"
#include "shell/app.h"

namespace orvane::platform {

// The App the core talks to on GTK. Deriving from enable_shared_from_this means shared_from_this
// works only once the instance is owned by a std::shared_ptr.
class LinuxApp : public shell::App, public std::enable_shared_from_this<LinuxApp> {
 public:
  LinuxApp(GtkApplication* application, shell::RgbaImage default_icon);

  std::shared_ptr<shell::Window> get_window(std::string_view label) override;
  void emit(std::string_view event, const shell::Json& payload) override;
  void emit_payload(std::string_view event, shell::EventPayload payload) override;
  void exit(int status) override;
  void spawn(std::function<void()> task) override;
  void run_on_main_thread(const std::function<void()>& work) override;
  bool has_tray(std::string_view id) override;
  bool remove_tray_by_id(std::string_view id) override;
  Status build_tray(shell::TrayIconOptions options) override;
  void update_tray(std::string_view id, shell::TrayIconAppearance appearance) override;
  // Returns a reference to the member, so the image lives exactly as long as this app.
  const shell::RgbaImage& default_window_icon() const override { return default_icon_; }
  void set_accessory_activation_policy() override;
  Result<uintptr_t> add_global_pointer_monitor(std::function<void(const shell::PointerEvent&)> handler) override;
  // Ownership stays with desktop_keys_; callers get a non-owning pointer.
  shell::DesktopKeys* desktop_keys() override { return desktop_keys_.get(); }

  // Wiring done once at start, on the main thread.
  void add_window(std::shared_ptr<PanelWindow> window);
  // Move-assigning replaces any bridge attached earlier and destroys it.
  void attach_bridge(std::unique_ptr<PageBridge> bridge) { bridge_ = std::move(bridge); }
  // Non-owning; null until attach_bridge has been called.
  PageBridge* bridge() const { return bridge_.get(); }

  // Atomic load, so this can be read from a thread other than the one that stores the status.
  int exit_status() const { return exit_status_.load(); }

 private:
  void deliver_queued_events();
  bool is_own_window(unsigned long xid) const;
  void watch_motion_only_while_shown();

  // Not owned here; it is kept as a raw pointer.
  GtkApplication* application_;
  shell::RgbaImage default_icon_;
  // Built with the argument 4.
  WorkerPool workers_{4};
  std::unique_ptr<PageBridge> bridge_;
  linux_tray::LinuxTray tray_;                          // main thread only
  std::unique_ptr<linux_tray::PointerSource> pointer_;  // started on first use
  std::vector<std::shared_ptr<PanelWindow>> windows_;   // main thread only after start
  std::unique_ptr<shell::DesktopKeys> desktop_keys_;    // X11 or Wayland, by the session; null without X
  // Atomic so that writing and reading it from different threads does not race; it stays 0 until
  // something stores a status.
  std::atomic<int> exit_status_{0};

  std::mutex events_mutex_;
  // Each entry pairs an event name with its payload.
  std::deque<std::pair<std::string, shell::EventPayload>> queued_events_;
  bool delivery_scheduled_ = false;
};

}  // namespace orvane::platform
