// A tray icon's menu served over D-Bus as com.canonical.dbusmenu, the menu
// protocol StatusNotifierItem hosts draw from (the item's Menu property names
// its object path).
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/tray/tray_item.h"
#include "shell/result.h"
#include "shell/tray.h"

namespace orvane::linux_tray {

inline constexpr const char* DBUS_MENU_OBJECT_PATH = "/MenuBar";

class DbusMenu {
 public:
  // Serves the menu on `connection` at DBUS_MENU_OBJECT_PATH; `id` is the
  // icon's, for the clicks a choice carries. Main thread only.
  static Result<std::unique_ptr<DbusMenu>> serve(GDBusConnection* connection, std::string id);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Replaces the entries and the handler of a choice, and tells hosts the
  // layout changed.
  void set(std::vector<shell::TrayMenuItem> items, std::function<void(const shell::TrayMenuChoice&)> on_choice);
  bool empty() const { return items_.empty(); }

 private:
  DbusMenu(GDBusConnection* connection, std::string id);
  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);
  void call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* layout(int32_t parent) const;
  GVariant* item_properties(int32_t id) const;
  bool known(int32_t id) const;
  void clicked(int32_t id);

  GDBusConnection* connection_;  // owned by the item
  std::string id_;
  guint registration_id_ = 0;
  uint32_t revision_ = 1;
  std::vector<shell::TrayMenuItem> items_;  // dbusmenu id = index + 1; 0 is the root
  ChoiceRelay relay_;
};

}  // namespace orvane::linux_tray
