// A tray icon as a StatusNotifierItem on the session bus: the way current
// desktops (KDE Plasma, GNOME with the AppIndicator extension, Xfce, waybar)
// show tray icons.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/tray/dbus_menu.h"
#include "platform/linux/tray/tray_item.h"
#include "shell/result.h"

namespace orvane::linux_tray {

inline constexpr const char* kSniObjectPath = "/StatusNotifierItem";
inline constexpr const char* kSniWatcherName = "org.kde.StatusNotifierWatcher";

class StatusNotifierItem final : public TrayItem {
 public:
  // Exports the item on a session-bus connection of its own, owns the name
  // org.kde.StatusNotifierItem-<pid>-<n> (n counts the items made by this
  // process, from 1) and registers it with the watcher. Fails when no
  // watcher runs or the bus refuses. Main thread only.
  static Result<std::unique_ptr<StatusNotifierItem>> create(const shell::TrayIconOptions& options);

  ~StatusNotifierItem() override;
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  TrayBackend backend() const override { return TrayBackend::StatusNotifierItem; }
  void update(const shell::TrayIconAppearance& appearance) override;
  const std::string& bus_name() const { return bus_name_; }

 private:
  StatusNotifierItem(const shell::TrayIconOptions& options, std::string bus_name);
  Status export_on(platform::GObjectPtr<GDBusConnection> connection);
  void register_with_watcher_later();

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);
  GVariant* property(const std::string& name) const;

  std::string id_;
  std::string title_;
  platform::GVariantPtr icon_pixmap_;  // a(iiay), rebuilt when the picture changes
  std::string bus_name_;
  EventRelay relay_;
  platform::GObjectPtr<GDBusConnection> connection_;
  std::unique_ptr<DbusMenu> menu_;  // served on connection_, so destroyed before it
  guint registration_id_ = 0;
  guint watcher_watch_id_ = 0;
  bool watcher_lost_ = false;
};

// The icon as ARGB32 in network byte order, the item's pixmap format.
std::vector<uint8_t> rgba_to_argb32_network(const std::vector<uint8_t>& rgba);

}  // namespace orvane::linux_tray
