/*
 * Publishes a tray icon as a StatusNotifierItem over a session-bus connection it opens itself.
 * create first checks that a watcher owns its name. export_on then, in order, registers the
 * object, serves the menu, takes a unique bus name and registers with the watcher. Hosts read
 * properties through on_get_property and send clicks through on_method_call, which posts them to
 * the main loop as click events. update swaps the pixmap and title and emits the matching change
 * signals. A name watch registers the item again whenever the watcher reappears after vanishing.
 */
#include "platform/linux/tray/sni_item.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "image/icon_fit.h"
#include "platform/linux/guarded_call.h"
#include "platform/linux/tray/gdk_screen_info.h"

namespace orvane::linux_tray {

namespace {

// Interface name of the signals update emits; the registered object's interface itself comes from
// the introspection XML.
constexpr const char* kSniInterface = "org.kde.StatusNotifierItem";
// Applies to every bus call made here, blocking or not, so a silent host or watcher makes the call
// fail instead of hanging it.
constexpr int kBusCallTimeoutMs = 3000;

// Properties a host reads. Menu names the dbusmenu the host draws on a right
// click; hosts that do not draw menus call ContextMenu instead.
constexpr const char* kIntrospectionXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the life of the process.
  static GDBusInterfaceInfo* info = [] {
    // The XML declares a single interface, so interfaces[0] is the StatusNotifierItem interface
    // handed to g_dbus_connection_register_object.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr);
    return g_dbus_interface_info_ref(node->interfaces[0]);
  }();
  return info;
}

// Takes ownership of the GError and frees it on return; a failure that set no error still yields a
// message.
std::string take_message(GError* raw) {
  const platform::GErrorPtr error(raw);
  return error ? error->message : "unknown D-Bus error";
}

// A blocking call with the shared timeout. With a reply_type, GDBus fails the call when the reply
// has another type; null skips that check. A floating parameters variant is consumed by the call.
Result<platform::GVariantPtr> call_bus(GDBusConnection* connection, const char* destination, const char* path,
                                       const char* interface, const char* method, GVariant* parameters,
                                       const char* reply_type) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                                reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) return fail(take_message(error));
  return platform::GVariantPtr(reply);
}

// A private connection rather than the shared session bus object, so closing it in the destructor
// releases this item's bus name without affecting other users of the bus.
Result<platform::GObjectPtr<GDBusConnection>> open_session_bus() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) return fail(take_message(error));
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (connection == nullptr) return fail(take_message(error));
  // A lost bus must not end the application; the icon just stops answering.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  return platform::GObjectPtr<GDBusConnection>(connection);
}

// One pixmap per usual panel size, so the host picks one that fits its panel
// at its scale instead of scaling a single picture (or cutting it).
GVariant* pixmap_variant(const shell::RgbaImage& icon) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // Stops at the first size fit_icon cannot produce, so the list holds the sizes before it, and is
  // empty when the first one fails.
  for (const uint32_t side : image::kTrayIconSides) {
    const auto fitted = image::fit_icon(icon, side);
    if (!fitted) break;  // no picture at all: an empty list, the host's default icon
    const auto argb = rgba_to_argb32_network(fitted->pixels);
    // The bytes are copied into the variant, so argb may be destroyed after this line.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", static_cast<gint32>(side), static_cast<gint32>(side), bytes);
  }
  // Sinking the floating result leaves the caller holding one full reference.
  return g_variant_ref_sink(g_variant_builder_end(&builder));
}

// Counts items across the process; create pre-increments it, so the first bus name ends in 1 and
// no two items share a name.
std::atomic<int> items_made{0};

}  // namespace

// Reorders each RGBA pixel into the bytes A, R, G, B, i.e. ARGB32 with its most significant byte
// first. Opaque red (255,0,0,255) becomes (255,255,0,0). A trailing partial pixel is dropped: 10
// input bytes give 8 output bytes.
std::vector<uint8_t> rgba_to_argb32_network(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> argb(rgba.size() / 4 * 4);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    argb[i] = rgba[i + 3];
    argb[i + 1] = rgba[i];
    argb[i + 2] = rgba[i + 1];
    argb[i + 3] = rgba[i + 2];
  }
  return argb;
}

StatusNotifierItem::StatusNotifierItem(const shell::TrayIconOptions& options, std::string bus_name)
    : id_(options.id),
      title_(options.tooltip),
      icon_pixmap_(pixmap_variant(options.icon)),
      bus_name_(std::move(bus_name)),
      relay_(options.on_event) {}

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(const shell::TrayIconOptions& options) {
  auto connection = open_session_bus();
  if (!connection) return fail(connection.error());

  // Asks the bus daemon whether the watcher name has an owner; without one there is nobody to
  // register with, so creation fails before anything is exported.
  auto has_watcher = call_bus(connection->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kSniWatcherName), "(b)");
  if (!has_watcher) return fail(has_watcher.error());
  gboolean present = FALSE;
  g_variant_get(has_watcher->get(), "(b)", &present);
  if (!present) return fail("no StatusNotifierWatcher on the session bus");

  // For example the first item of process 4242 is named org.kde.StatusNotifierItem-4242-1.
  const std::string bus_name = fmt::format("org.kde.StatusNotifierItem-{}-{}", ::getpid(), ++items_made);
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(options, bus_name));
  // On failure the item is destroyed on return, and its destructor undoes whatever export_on had
  // already set up.
  if (auto exported = item->export_on(std::move(*connection)); !exported) {
    return fail(exported.error());
  }
  return item;
}

Status StatusNotifierItem::export_on(platform::GObjectPtr<GDBusConnection> connection) {
  // Stored before any step can fail, so the destructor closes the connection even after a partial
  // export.
  connection_ = std::move(connection);
  GDBusConnection* bus = connection_.get();

  static const GDBusInterfaceVTable vtable = {
      &StatusNotifierItem::on_method_call, &StatusNotifierItem::on_get_property, nullptr, {}};
  GError* error = nullptr;
  // The item is the user data of both handlers. An id of 0 means registration failed.
  registration_id_ =
      g_dbus_connection_register_object(bus, kSniObjectPath, interface_info(), &vtable, this, nullptr, &error);
  if (registration_id_ == 0) return fail(take_message(error));
  // Served before the name is taken, so a host never finds the path empty.
  auto menu = DbusMenu::serve(bus, id_);
  if (!menu) return fail(menu.error());
  menu_ = std::move(*menu);

  // Codes from the D-Bus RequestName call: flag 4 refuses to wait in a queue, and reply 1 means
  // this connection became the primary owner. Any other reply means the name is held elsewhere.
  constexpr guint32 kDoNotQueue = 4;
  constexpr guint32 kPrimaryOwner = 1;
  auto owned = call_bus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                        g_variant_new("(su)", bus_name_.c_str(), kDoNotQueue), "(u)");
  if (!owned) return fail(owned.error());
  guint32 outcome = 0;
  g_variant_get(owned->get(), "(u)", &outcome);
  if (outcome != kPrimaryOwner) return fail(fmt::format("the bus name {} is taken", bus_name_));

  // Synchronous, so a refusal makes creation fail; a null reply type accepts any reply.
  auto registered = call_bus(bus, kSniWatcherName, "/StatusNotifierWatcher", kSniWatcherName,
                             "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()), nullptr);
  if (!registered) return fail(registered.error());

  // A panel that restarts brings a new watcher, which knows nothing of us.
  watcher_watch_id_ = g_bus_watch_name_on_connection(
      bus, kSniWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        if (item->watcher_lost_) item->register_with_watcher_later();
        item->watcher_lost_ = false;
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->watcher_lost_ = true;
      },
      this, nullptr);
  return {};
}

void StatusNotifierItem::register_with_watcher_later() {
  // No callback is given, so the reply or any error is discarded.
  g_dbus_connection_call(connection_.get(), kSniWatcherName, "/StatusNotifierWatcher", kSniWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr, nullptr);
}

// The name watch is removed first, so no callback reaches an item being torn down. The menu goes
// before the connection it is served on, and the object is unregistered before the connection
// closes.
StatusNotifierItem::~StatusNotifierItem() {
  if (watcher_watch_id_ != 0) g_bus_unwatch_name(watcher_watch_id_);
  menu_.reset();
  if (!connection_) return;
  if (registration_id_ != 0) {
    g_dbus_connection_unregister_object(connection_.get(), registration_id_);
  }
  // Closing the connection drops the bus name; the watcher sees the item go.
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

// Activate maps to the left button, ContextMenu to the right and SecondaryActivate to the middle;
// each is reported as a released click.
void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  std::optional<shell::MouseButton> button;
  if (name == "Activate") button = shell::MouseButton::Left;
  if (name == "ContextMenu") button = shell::MouseButton::Right;
  if (name == "SecondaryActivate") button = shell::MouseButton::Middle;
  if (button) {
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // The empty reply goes out before the click is relayed, so the host's call returns at once,
    // whatever the handler later does.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Hosts that do not know where the click was send (0, 0).
    double px = x;
    double py = y;
    if (x == 0 && y == 0) {
      // If the pointer position cannot be read, the click stays at (0, 0).
      if (const auto pointer = pointer_position()) std::tie(px, py) = *pointer;
    }
    // Out of memory here loses the click.
    platform::run_guarded([&] { item->relay_.post(click_at_point(item->id_, *button, px, py)); }, "tray click");
    return;
  }
  // Scroll is accepted and ignored, so hosts get no error when the wheel turns over the icon.
  if (name == "Scroll") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No such method: %s",
                                        method);
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* property, GError** error, gpointer self) {
  // A null value from property becomes an UnknownProperty error; any value is handed to GDBus to
  // send.
  GVariant* value = static_cast<StatusNotifierItem*>(self)->property(property);
  if (value == nullptr) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", property);
  }
  return value;
}

// The name properties are empty strings and the overlay and attention pixmaps are empty lists, so
// IconPixmap is the only picture a host gets.
GVariant* StatusNotifierItem::property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(id_.c_str());
  if (name == "Title") return g_variant_new_string(title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  // A new reference to the stored variant, so the copy kept in icon_pixmap_ survives the reply.
  if (name == "IconPixmap") return g_variant_ref(icon_pixmap_.get());
  if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  }
  if (name == "ToolTip") {
    // ToolTip is (icon name, icon pixmaps, title, text); only the title slot carries the tooltip
    // text.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), title_.c_str(),
                         "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // Named only once there are entries: a host that finds no menu calls
  // ContextMenu on a right click instead. (GetAll leaves it out then.)
  if (name == "Menu" && menu_ && !menu_->empty()) return g_variant_new_object_path(DBUS_MENU_OBJECT_PATH);
  return nullptr;
}

void StatusNotifierItem::update(const shell::TrayIconAppearance& appearance) {
  // The new pixmap is built and compared with the current one, so NewIcon goes out only on a real
  // change. An unchanged tooltip sends neither NewTitle nor NewToolTip, since both properties read
  // title_.
  GDBusConnection* bus = connection_.get();
  platform::GVariantPtr pixmap(pixmap_variant(appearance.icon));
  if (!g_variant_equal(pixmap.get(), icon_pixmap_.get())) {
    icon_pixmap_ = std::move(pixmap);
    g_dbus_connection_emit_signal(bus, nullptr, kSniObjectPath, kSniInterface, "NewIcon", nullptr, nullptr);
  }
  if (appearance.tooltip != title_) {
    title_ = appearance.tooltip;
    g_dbus_connection_emit_signal(bus, nullptr, kSniObjectPath, kSniInterface, "NewTitle", nullptr, nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, kSniObjectPath, kSniInterface, "NewToolTip", nullptr, nullptr);
  }
  // The menu gets the entries and choice handler on every update, whether or not they changed.
  if (menu_) menu_->set(appearance.menu, appearance.on_menu_choice);
}

}  // namespace orvane::linux_tray
