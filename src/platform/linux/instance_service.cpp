#include "platform/linux/instance_service.h"

#include "platform/linux/gobject_ptr.h"
#include "shell/instance_link.h"

namespace orvane::platform {
namespace {

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="app.orvane.Orvane.Instance">
    <method name="Ping"/>
    <method name="Toggle"/>
    <method name="HistoryChanged"/>
    <method name="SetCapturePaused">
      <arg type="b" name="paused" direction="in"/>
    </method>
    <method name="Copy">
      <arg type="s" name="content_type" direction="in"/>
      <arg type="s" name="content" direction="in"/>
    </method>
  </interface>
</node>)xml";

// Answers a call whose work ran elsewhere; GDBus sends answers from any
// thread. Drops the reference taken when the work was handed over.
void answer(GDBusMethodInvocation* invocation, const Status& done) {
  if (done) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, done.error().c_str());
  }
  g_object_unref(invocation);
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& requests = *static_cast<InstanceRequests*>(data);
  const std::string_view name(method);
  if (name == "Ping") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Toggle") {
    requests.toggle();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "HistoryChanged") {
    requests.history_changed();
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "SetCapturePaused") {
    gboolean paused = FALSE;
    g_variant_get(parameters, "(b)", &paused);
    g_object_ref(invocation);
    requests.set_capture_paused(paused != FALSE, [invocation](Status done) { answer(invocation, done); });
  } else if (name == "Copy") {
    const gchar* type = nullptr;
    const gchar* content = nullptr;
    g_variant_get(parameters, "(&s&s)", &type, &content);
    g_object_ref(invocation);
    requests.copy(type, content, [invocation](Status done) { answer(invocation, done); });
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
  }
}

}  // namespace

Status export_instance_service(GDBusConnection* bus, InstanceRequests requests) {
  GError* raw = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &raw);
  if (!node) {
    GErrorPtr error(raw);
    return fail(error->message);
  }
  static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  auto* owned = new InstanceRequests(std::move(requests));
  const guint id = g_dbus_connection_register_object(
      bus, shell::kInstanceObjectPath, node->interfaces[0], &vtable, owned,
      [](gpointer d) { delete static_cast<InstanceRequests*>(d); }, &raw);
  g_dbus_node_info_unref(node);
  if (id == 0) {
    GErrorPtr error(raw);
    return fail(error->message);
  }
  return {};
}

}  // namespace orvane::platform
