#include "test_watcher.h"

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orvane::linux_tray::test {

namespace {

// The introspection data used to export the object; only its first interface is registered.
constexpr const char* kWatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";

}  // namespace

// Shared by the TestWatcher and its thread. The mutex guards only registered. loop is set by the
// thread before readiness is signalled, so the destructor sees it once the constructor has
// returned.
struct TestWatcher::State {
  mutable std::mutex mutex;
  std::vector<std::string> registered;
  GMainLoop* loop = nullptr;
  std::thread thread;
};

namespace {

// Every method gets an empty reply, but only RegisterStatusNotifierItem is recorded;
// RegisterStatusNotifierHost is accepted and ignored.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<TestWatcher::State*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    // "&s" borrows the string from parameters, so it is copied into registered before the call
    // returns.
    g_variant_get(parameters, "(&s)", &service);
    std::lock_guard lock(state->mutex);
    state->registered.emplace_back(service);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// A host is always reported as present and the version as 0. Any other property, including the
// registered item list, reads as an empty string array.
GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                      gpointer) {
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(nullptr, 0);
}

// Everything GLib on the watcher's own thread and context, so that the item
// under test may call the watcher synchronously from the main thread.
void serve(const std::string& address, TestWatcher::State* state, std::promise<void>& ready) {
  GMainContext* context = g_main_context_new();
  // Pushed as the thread default so the connection created next dispatches its calls on this
  // thread, not on the test's main context.
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  // The message-bus flag makes the connection say Hello to the daemon, which it needs before it
  // can request a name.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  guint object = 0;
  bool owned = false;
  if (connection != nullptr) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // Static, because the registration keeps pointing at the vtable.
    static const GDBusInterfaceVTable vtable = {on_call, on_property, nullptr, {}};
    object = g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                               state, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply != nullptr) {
      guint32 outcome = 0;
      g_variant_get(reply, "(u)", &outcome);
      // Only a reply of 1 counts as owning the name; any other outcome or a failed call ends in
      // the exception below.
      owned = outcome == 1;
      g_variant_unref(reply);
    }
  }
  if (error != nullptr) g_error_free(error);

  if (owned && object != 0) {
    // The loop exists before the idle callback fulfils the promise, so the constructor never
    // returns while loop is still null.
    state->loop = g_main_loop_new(context, FALSE);
    // Ready only once the loop runs, so that a quit cannot come before it.
    GSource* started = g_idle_source_new();
    g_source_set_callback(
        started,
        [](gpointer promise) -> gboolean {
          static_cast<std::promise<void>*>(promise)->set_value();
          return G_SOURCE_REMOVE;
        },
        &ready, nullptr);
    g_source_attach(started, context);
    g_source_unref(started);
    g_main_loop_run(state->loop);
    g_main_loop_unref(state->loop);
  } else {
    // Passed to the constructor, which joins this thread and rethrows.
    ready.set_exception(std::make_exception_ptr(std::runtime_error("watcher not started")));
  }
  // The object is unregistered before the connection is closed and released, and the context is
  // popped only after that.
  if (connection != nullptr) {
    if (object != 0) g_dbus_connection_unregister_object(connection, object);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

}  // namespace

TestWatcher::TestWatcher(const std::string& bus_address) : state_(std::make_shared<State>()) {
  std::promise<void> ready;
  auto started = ready.get_future();
  // The thread borrows the raw State pointer and the local promise, and both outlive its use of
  // them.
  state_->thread = std::thread([address = bus_address, state = state_.get(), &ready] { serve(address, state, ready); });
  if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    throw std::runtime_error("hung: the test watcher did not start");
  }
  try {
    // Rethrows serve's exception; the thread has already reached its end, so the join returns
    // promptly.
    started.get();
  } catch (...) {
    state_->thread.join();
    throw;
  }
}

TestWatcher::~TestWatcher() {
  // Quitting makes g_main_loop_run return in serve, which then cleans up and ends the thread
  // joined next.
  if (state_->loop != nullptr) g_main_loop_quit(state_->loop);
  if (state_->thread.joinable()) state_->thread.join();
}

std::vector<std::string> TestWatcher::registered() const {
  // Returns a copy, so callers can read it while the watcher thread keeps appending.
  std::lock_guard lock(state_->mutex);
  return state_->registered;
}

}  // namespace orvane::linux_tray::test
