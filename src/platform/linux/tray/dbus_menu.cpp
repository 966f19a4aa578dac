#include "platform/linux/tray/dbus_menu.h"

#include <string>

#include "platform/linux/gobject_ptr.h"

namespace orvane::linux_tray {

using platform::GErrorPtr;
using platform::GObjectPtr;
using platform::GVariantPtr;
namespace {

constexpr const char* DBUS_MENU_INTERFACE = "com.canonical.dbusmenu";

constexpr const char* kIntrospectionXml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  static GDBusInterfaceInfo* info = [] {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr);
    return g_dbus_interface_info_ref(node->interfaces[0]);
  }();
  return info;
}

GVariant* no_children() { return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0); }

}  // namespace

DbusMenu::DbusMenu(GDBusConnection* connection, std::string id) : connection_(connection), id_(std::move(id)) {}

Result<std::unique_ptr<DbusMenu>> DbusMenu::serve(GDBusConnection* connection, std::string id) {
  std::unique_ptr<DbusMenu> menu(new DbusMenu(connection, std::move(id)));
  static const GDBusInterfaceVTable vtable = {&DbusMenu::on_method_call, &DbusMenu::on_get_property, nullptr, {}};
  GError* error = nullptr;
  menu->registration_id_ = g_dbus_connection_register_object(connection, DBUS_MENU_OBJECT_PATH, interface_info(),
                                                             &vtable, menu.get(), nullptr, &error);
  if (menu->registration_id_ == 0) {
    const platform::GErrorPtr owned(error);
    return fail(owned ? owned->message : "cannot export the tray menu");
  }
  return menu;
}

DbusMenu::~DbusMenu() {
  if (registration_id_ != 0) g_dbus_connection_unregister_object(connection_, registration_id_);
}

void DbusMenu::set(std::vector<shell::TrayMenuItem> items,
                   std::function<void(const shell::TrayMenuChoice&)> on_choice) {
  relay_ = ChoiceRelay(std::move(on_choice));
  if (items == items_) return;
  items_ = std::move(items);
  ++revision_;
  g_dbus_connection_emit_signal(connection_, nullptr, DBUS_MENU_OBJECT_PATH, DBUS_MENU_INTERFACE, "LayoutUpdated",
                                g_variant_new("(ui)", revision_, 0), nullptr);
}

bool DbusMenu::known(int32_t id) const { return id >= 0 && static_cast<size_t>(id) <= items_.size(); }

GVariant* DbusMenu::item_properties(int32_t id) const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  if (id == 0) {
    g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&properties);
  }
  const shell::TrayMenuItem& item = items_[static_cast<size_t>(id) - 1];
  if (item.kind == shell::TrayMenuItem::Kind::Separator) {
    g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
    return g_variant_builder_end(&properties);
  }
  g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(item.label.c_str()));
  g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
  if (item.kind == shell::TrayMenuItem::Kind::Check) {
    g_variant_builder_add(&properties, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
    g_variant_builder_add(&properties, "{sv}", "toggle-state", g_variant_new_int32(item.checked ? 1 : 0));
  }
  return g_variant_builder_end(&properties);
}

GVariant* DbusMenu::layout(int32_t parent) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (parent == 0) {
    for (size_t i = 0; i < items_.size(); ++i) {
      const auto id = static_cast<int32_t>(i + 1);
      g_variant_builder_add(&children, "v", g_variant_new("(i@a{sv}@av)", id, item_properties(id), no_children()));
    }
  }
  return g_variant_new("(i@a{sv}@av)", parent, item_properties(parent), g_variant_builder_end(&children));
}

void DbusMenu::clicked(int32_t id) {
  if (id <= 0 || !known(id)) return;
  const shell::TrayMenuItem& item = items_[static_cast<size_t>(id) - 1];
  if (item.kind == shell::TrayMenuItem::Kind::Separator) return;
  try {
    relay_.post(choice_at_pointer(id_, item.id));
  } catch (...) {
    // Out of memory: the choice is lost.
  }
}

void DbusMenu::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<DbusMenu*>(self)->call(method, parameters, invocation);
}

void DbusMenu::call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  if (method == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = 0;
    g_variant_get(parameters, "(ii^a&s)", &parent, &depth, nullptr);
    if (!known(parent)) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No such item: %d",
                                            parent);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent)));
    return;
  }
  if (method == "GetGroupProperties") {
    GVariantIter* ids = nullptr;
    g_variant_get(parameters, "(ai^a&s)", &ids, nullptr);
    GVariantBuilder answer;
    g_variant_builder_init(&answer, G_VARIANT_TYPE("a(ia{sv})"));
    const bool all = g_variant_iter_n_children(ids) == 0;
    if (all) {
      for (size_t i = 0; i <= items_.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        g_variant_builder_add(&answer, "(i@a{sv})", id, item_properties(id));
      }
    } else {
      gint32 id = 0;
      while (g_variant_iter_next(ids, "i", &id)) {
        if (known(id)) g_variant_builder_add(&answer, "(i@a{sv})", id, item_properties(id));
      }
    }
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&answer)));
    return;
  }
  if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    GVariant* value = nullptr;
    if (known(id)) {
      GVariant* properties = g_variant_ref_sink(item_properties(id));
      value = g_variant_lookup_value(properties, name, nullptr);
      g_variant_unref(properties);
    }
    if (value == nullptr) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "No property %s on item %d", name, id);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
    return;
  }
  if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    const bool is_known = known(id);
    const std::string kind = event;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (is_known && kind == "clicked") clicked(id);
    return;
  }
  if (method == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<int32_t> clicks;
    gint32 id = 0;
    const gchar* event = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
      if (!known(id))
        g_variant_builder_add(&errors, "i", id);
      else if (std::string(event) == "clicked")
        clicks.push_back(id);
      g_variant_unref(data);
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    for (const int32_t clicked_id : clicks) clicked(clicked_id);
    return;
  }
  if (method == "AboutToShow") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    return;
  }
  if (method == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    return;
  }
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No such method: %s",
                                        method.c_str());
}

GVariant* DbusMenu::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                    GError** error, gpointer) {
  const std::string name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", property);
  return nullptr;
}

}  // namespace orvane::linux_tray
