/*
 * Runs the Linux tray against a real Xvfb server, a private session bus and GTK, all started once
 * by a global environment. Each test gets a fresh LinuxTray and a BusClient; events the tray
 * raises land in the fixture's `events` through on_event, and pump_until turns the GLib main loop
 * until a condition holds. StatusNotifierItem tests start a TestWatcher first so the tray
 * registers with it, then drive the item with D-Bus method calls. XEmbed tests run without a
 * watcher and start trayer as the system tray, clicking with xdotool. Menu tests read the
 * popped-up GtkMenu straight from GTK's toplevel windows.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "image/icon_fit.h"
#include "platform/linux/tray/linux_tray.h"
#include "platform/linux/tray/sni_item.h"
#include "platform/linux/tray/xembed_icon.h"
#include "test_processes.h"
#include "test_watcher.h"

namespace orvane::linux_tray::test {
namespace {

using platform::GVariantPtr;

// One X server, one private session bus and GTK for the whole binary: GTK
// can be initialised only once per process.
class Desktop : public ::testing::Environment {
 public:
  // DISPLAY and the bus address are exported before gtk_init_check, since GTK opens the display
  // named by DISPLAY at init.
  void SetUp() override {
    x = start_xvfb();
    bus = start_session_bus();
    ::setenv("DISPLAY", x.display.c_str(), 1);
    // No accessibility bus: it would be started on our bus and outlive it.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // Set explicitly, or GLib would start a bus of its own that outlives us.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open " << x.display;
  }
  // The processes are released in reverse order of starting: bus first, then X.
  void TearDown() override {
    bus.process.reset();
    x.process.reset();
  }
  XServer x;
  SessionBus bus;
};

// Registered during static initialisation, before main runs the tests; gtest owns the object, and
// the pointer is kept so tests can read the display and the bus address.
Desktop* desktop = static_cast<Desktop*>(::testing::AddGlobalTestEnvironment(new Desktop));

// Calls a method on a bus name from the test thread, pumping the main loop
// (which serves the item) until the answer arrives.
class BusClient {
 public:
  // A second connection to the private bus, authenticated as a client and registered as a
  // message-bus connection so it can address names; on failure the error is discarded and
  // connection_ stays null.
  BusClient() {
    connection_ = g_dbus_connection_new_for_address_sync(
        desktop->bus.address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  // Close and unref only a connection that was actually made.
  ~BusClient() {
    if (connection_ != nullptr) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
  }

  // The reply, or null on an error or when it did not come in time.
  GVariantPtr call(const std::string& name, const char* path, const char* interface, const char* method,
                   GVariant* parameters) {
    // The callback writes into this stack frame through the user-data pointer; the 5000 ms call
    // timeout makes the call end with an error instead of waiting forever.
    struct Pending {
      bool done = false;
      GVariant* reply = nullptr;
    } pending;
    g_dbus_connection_call(
        connection_, name.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          // The error is discarded, so a failed call leaves reply null, which callers read as no
          // answer.
          p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          p->done = true;
        },
        &pending);
    EXPECT_TRUE(pump_until([&] { return pending.done; })) << "hung: no answer to " << method;
    // GVariantPtr takes over the reference returned by call_finish, or holds null.
    return GVariantPtr(pending.reply);
  }

  // Asks the bus daemon itself through NameHasOwner; a failed or late call counts as not owned.
  bool has_owner(const std::string& name) {
    auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                      g_variant_new("(s)", name.c_str()));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned;
  }

 private:
  GDBusConnection* connection_ = nullptr;
};

// Two pixels with distinct bytes in every channel, so the pixmap test can tell colours and channel
// order apart: pixel 0 is R 0x11, G 0x22, B 0x33, A 0x44.
shell::RgbaImage two_pixels() {
  shell::RgbaImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xdd};
  return image;
}

class LinuxTrayTest : public ::testing::Test {
 protected:
  // Options for one icon with the 2x1 picture and a tooltip; on_event appends each event to
  // `events` for the test to inspect.
  shell::TrayIconOptions options(const std::string& id = "orvane-tray") {
    shell::TrayIconOptions o;
    o.id = id;
    o.icon = two_pixels();
    o.icon_as_template = true;
    o.tooltip = "Orvane";
    o.on_event = [this](const shell::TrayIconEvent& e) { events.push_back(e); };
    return o;
  }

  // Empty when there is no such item or it is not a StatusNotifierItem, such as an XEmbed icon.
  std::string bus_name_of(const std::string& id) {
    const auto* item = dynamic_cast<const StatusNotifierItem*>(tray.item(id));
    return item != nullptr ? item->bus_name() : "";
  }

  std::vector<shell::TrayIconEvent> events;
  // Declared after `events` so the tray is destroyed first, while the vector its callbacks write
  // into still exists.
  LinuxTray tray;
  BusClient client;
};

using LinuxTraySni = LinuxTrayTest;

TEST_F(LinuxTraySni, RegistersWithWatcherUnderItsBusName) {
  // The watcher exists before build so the tray chooses the StatusNotifierItem backend; without
  // one it falls back to XEmbed, as the XEmbed tests show.
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  EXPECT_EQ(tray.backend("orvane-tray"), TrayBackend::StatusNotifierItem);
  const auto registered = watcher.registered();
  ASSERT_EQ(registered.size(), 1u);
  // The expected name is org.kde.StatusNotifierItem-<pid>-<number>, and the same name must be the
  // one the item holds on the bus.
  EXPECT_TRUE(std::regex_match(registered[0],
                               std::regex("org\\.kde\\.StatusNotifierItem-" + std::to_string(::getpid()) + "-[0-9]+")))
      << registered[0];
  EXPECT_EQ(registered[0], bus_name_of("orvane-tray"));
  EXPECT_TRUE(client.has_owner(registered[0]));
}

TEST_F(LinuxTraySni, RebuiltItemTakesTheNextNumber) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  const std::string first = bus_name_of("orvane-tray");
  ASSERT_TRUE(tray.remove("orvane-tray"));
  ASSERT_TRUE(tray.build(options()));
  const std::string second = bus_name_of("orvane-tray");
  // Reads the digits after the last '-': a first name ending "-7" requires the rebuilt one to end
  // "-8".
  const auto number = [](const std::string& name) { return std::stoi(name.substr(name.rfind('-') + 1)); };
  EXPECT_EQ(number(second), number(first) + 1);
}

TEST_F(LinuxTraySni, ExportsItemProperties) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  auto reply = client.call(bus_name_of("orvane-tray"), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                           "GetAll", g_variant_new("(s)", "org.kde.StatusNotifierItem"));
  ASSERT_TRUE(reply);
  // GetAll replies with a tuple holding one a{sv}; child 0 is that dictionary.
  GVariantPtr all(g_variant_get_child_value(reply.get(), 0));
  const auto text = [&](const char* key) {
    GVariantPtr value(g_variant_lookup_value(all.get(), key, G_VARIANT_TYPE_STRING));
    // Absent or non-string keys read as "<missing>", so a failed check shows what was not found.
    return value ? std::string(g_variant_get_string(value.get(), nullptr)) : "<missing>";
  };
  EXPECT_EQ(text("Id"), "orvane-tray");
  EXPECT_EQ(text("Category"), "ApplicationStatus");
  EXPECT_EQ(text("Status"), "Active");
  EXPECT_EQ(text("Title"), "Orvane");

  GVariantPtr is_menu(g_variant_lookup_value(all.get(), "ItemIsMenu", G_VARIANT_TYPE_BOOLEAN));
  ASSERT_TRUE(is_menu);
  EXPECT_FALSE(g_variant_get_boolean(is_menu.get()));
  // A null type matches any type, so this requires Menu to be absent in every form.
  GVariantPtr menu(g_variant_lookup_value(all.get(), "Menu", nullptr));
  EXPECT_FALSE(menu) << "an item without a menu must not name one";

  // The tooltip struct is icon name, pixmaps, title and description; child 2 is the title.
  GVariantPtr tooltip(g_variant_lookup_value(all.get(), "ToolTip", G_VARIANT_TYPE("(sa(iiay)ss)")));
  ASSERT_TRUE(tooltip);
  GVariantPtr tooltip_title(g_variant_get_child_value(tooltip.get(), 2));
  EXPECT_STREQ(g_variant_get_string(tooltip_title.get(), nullptr), "Orvane");

  GVariantPtr pixmaps(g_variant_lookup_value(all.get(), "IconPixmap", G_VARIANT_TYPE("a(iiay)")));
  ASSERT_TRUE(pixmaps);
  // One pixmap per usual panel size, each the 2x1 picture fitted into a
  // square: the host picks the one that fits its panel at its scale.
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), image::kTrayIconSides.size());
  for (size_t i = 0; i < image::kTrayIconSides.size(); ++i) {
    const auto side = static_cast<gint32>(image::kTrayIconSides[i]);
    SCOPED_TRACE(side);
    GVariantPtr pixmap(g_variant_get_child_value(pixmaps.get(), i));
    gint32 width = 0;
    gint32 height = 0;
    GVariant* raw_bytes = nullptr;
    g_variant_get(pixmap.get(), "(ii@ay)", &width, &height, &raw_bytes);
    GVariantPtr bytes(raw_bytes);
    EXPECT_EQ(width, side);
    EXPECT_EQ(height, side);
    gsize size = 0;
    // Element size 1 reads the ay as a flat byte array; its length must be side * side * 4.
    const auto* data = static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes.get(), &size, 1));
    ASSERT_EQ(size, static_cast<gsize>(side) * side * 4);
    // ARGB32 in network byte order: alpha first. The square's top row is
    // margin; the middle row's ends carry the two colours.
    const auto argb_at = [&](gint32 x, gint32 y) {
      // Row-major with 4 bytes per pixel: for side 16, pixel (15, 8) starts at (8 * 16 + 15) * 4 =
      // 572.
      const uint8_t* p = data + (static_cast<size_t>(y) * side + x) * 4;
      return std::vector<int>(p, p + 4);
    };
    EXPECT_EQ(argb_at(0, 0), (std::vector<int>{0, 0, 0, 0}));
    const auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
      for (size_t c = 0; c < 4; ++c) {
        if (std::abs(got[c] - want[c]) > 3) return false;
      }
      return true;
    };
    // RGBA 11 22 33 44 becomes ARGB 44 11 22 33. A tolerance of 3 per channel leaves room for the
    // scaling into the square.
    EXPECT_TRUE(near(argb_at(0, side / 2), {0x44, 0x11, 0x22, 0x33}));
    EXPECT_TRUE(near(argb_at(side - 1, side / 2), {0xdd, 0xaa, 0xbb, 0xcc}));
  }
}

struct MethodCase {
  const char* method;
  shell::MouseButton button;
};
// Lets gtest print each case by its method name.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.method; }

class LinuxTraySniClick : public LinuxTrayTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(LinuxTraySniClick, MethodBecomesButtonRelease) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  ASSERT_TRUE(client.call(bus_name_of("orvane-tray"), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                          GetParam().method, g_variant_new("(ii)", 640, 5)));
  ASSERT_TRUE(pump_until([&] { return !events.empty(); })) << "hung: no tray event";
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_EQ(e.kind, shell::TrayIconEvent::Kind::Click);
  EXPECT_EQ(e.button_state, shell::MouseButtonState::Up);
  EXPECT_EQ(e.button, GetParam().button);
  EXPECT_EQ(e.id, "orvane-tray");
  EXPECT_EQ(e.position.x, 640);
  EXPECT_EQ(e.position.y, 5);
  // Xvfb has no panel: a 34 box centred on the point, kept on the screen.
  EXPECT_EQ(std::get<shell::PhysicalPosition>(e.rect.position), (shell::PhysicalPosition{623, 0}));
  EXPECT_EQ(std::get<shell::PhysicalSize>(e.rect.size), (shell::PhysicalSize{34, 34}));
}

// Each instance is named after its method.
INSTANTIATE_TEST_SUITE_P(Methods, LinuxTraySniClick,
                         ::testing::Values(MethodCase{"Activate", shell::MouseButton::Left},
                                           MethodCase{"ContextMenu", shell::MouseButton::Right},
                                           MethodCase{"SecondaryActivate", shell::MouseButton::Middle}),
                         [](const auto& info) { return std::string(info.param.method); });

TEST_F(LinuxTraySni, HostWithoutPositionGetsThePointer) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  // --sync makes xdotool wait until the pointer has arrived before the call is made.
  run_command({"xdotool", "mousemove", "--sync", "300", "200"}, desktop->x.display);
  ASSERT_TRUE(client.call(bus_name_of("orvane-tray"), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                          g_variant_new("(ii)", 0, 0)));
  ASSERT_TRUE(pump_until([&] { return !events.empty(); })) << "hung: no tray event";
  EXPECT_EQ(events[0].position.x, 300);
  EXPECT_EQ(events[0].position.y, 200);
}

TEST_F(LinuxTraySni, ScrollAndUnknownMethodsMakeNoEvent) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  const std::string name = bus_name_of("orvane-tray");
  EXPECT_TRUE(client.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll",
                          g_variant_new("(is)", 1, "vertical")));
  EXPECT_FALSE(
      client.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Explode", g_variant_new("(ii)", 1, 1)));
  // A click afterwards arrives first and alone.
  ASSERT_TRUE(client.call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                          g_variant_new("(ii)", 10, 10)));
  // Exactly one event after the Activate: neither the Scroll nor the refused call left an event
  // queued ahead of it.
  ASSERT_TRUE(pump_until([&] { return !events.empty(); })) << "hung: no tray event";
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(LinuxTraySni, RemoveGivesUpTheBusName) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  const std::string name = bus_name_of("orvane-tray");
  EXPECT_TRUE(tray.remove("orvane-tray"));
  EXPECT_FALSE(tray.has("orvane-tray"));
  // A second remove of the same id fails, since it is already gone.
  EXPECT_FALSE(tray.remove("orvane-tray"));
  // The bus name is released, not merely forgotten by the tray.
  EXPECT_FALSE(client.has_owner(name));
}

// Uses EventRelay alone, without the fixture: two posts are delivered, then a third is posted and
// the relay is destroyed before the loop can run it.
TEST(LinuxTrayRelay, EventsPendingWhenTheIconGoesAreDropped) {
  int delivered = 0;
  auto relay = std::make_unique<EventRelay>([&](const shell::TrayIconEvent&) { ++delivered; });
  relay->post({});
  relay->post({});
  ASSERT_TRUE(pump_until([&] { return delivered == 2; })) << "hung: events not delivered";
  relay->post({});
  relay.reset();
  // Drains the pending sources so a delivery left over from the third post would have run before
  // the count is checked.
  pump_until([] { return !g_main_context_pending(nullptr); });
  EXPECT_EQ(delivered, 2);
}

TEST_F(LinuxTraySni, DuplicateIdIsRefused) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  // The refused build must name the id in its error and must not register a second item with the
  // watcher.
  const auto again = tray.build(options());
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().find("orvane-tray"), std::string::npos);
  EXPECT_EQ(watcher.registered().size(), 1u);
}

TEST_F(LinuxTraySni, RegistersAgainWithARestartedWatcher) {
  auto watcher = std::make_unique<TestWatcher>(desktop->bus.address);
  ASSERT_TRUE(tray.build(options()));
  // Destroying the watcher drops org.kde.StatusNotifierWatcher from the bus.
  watcher.reset();
  // Let the item see the watcher go before the new one comes.
  ASSERT_TRUE(pump_until([&] { return !client.has_owner("org.kde.StatusNotifierWatcher"); }));
  // A predicate that never holds just turns the loop for 200 ms.
  pump_until([] { return false; }, std::chrono::milliseconds(200));
  TestWatcher restarted(desktop->bus.address);
  // The item must notice the new watcher and register with it again without being rebuilt.
  ASSERT_TRUE(pump_until([&] { return !restarted.registered().empty(); }))
      << "hung: the item never registered with the new watcher";
  EXPECT_EQ(restarted.registered()[0], bus_name_of("orvane-tray"));
}

TEST_F(LinuxTraySni, TwoIconsLiveSideBySide) {
  TestWatcher watcher(desktop->bus.address);
  ASSERT_TRUE(tray.build(options("one")));
  ASSERT_TRUE(tray.build(options("two")));
  EXPECT_EQ(watcher.registered().size(), 2u);
  // Each icon gets its own bus name and its own registration.
  EXPECT_NE(bus_name_of("one"), bus_name_of("two"));
}

using LinuxTrayXEmbed = LinuxTrayTest;

TEST_F(LinuxTrayXEmbed, WithoutWatcherFallsBackToXEmbed) {
  ASSERT_TRUE(tray.build(options()));
  // No watcher is on the bus, so the same build takes the XEmbed backend.
  EXPECT_EQ(tray.backend("orvane-tray"), TrayBackend::XEmbed);
  EXPECT_TRUE(tray.has("orvane-tray"));
  EXPECT_TRUE(tray.remove("orvane-tray"));
}

TEST_F(LinuxTrayXEmbed, ClickInSystemTrayReportsButtonPointerAndGeometry) {
  // trayer serves as the X system tray: top edge, right aligned, 32 px high; the returned handle
  // keeps it running for the test.
  auto trayer = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                       "--SetDockType", "true"});
  ASSERT_TRUE(tray.build(options()));
  const auto* icon = dynamic_cast<const XEmbedTrayIcon*>(tray.item("orvane-tray"));
  ASSERT_NE(icon, nullptr);
  // Embedding is asynchronous: wait until the tray has embedded the icon and its geometry is
  // known.
  ASSERT_TRUE(pump_until([&] { return icon->is_embedded() && icon->geometry().has_value(); }))
      << "hung: the tray never embedded the icon";
  // Let the tray finish laying the icon out.
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  const GdkRectangle area = *icon->geometry();
  // Aims at the centre of the slot the tray gave the icon.
  const int cx = area.x + area.width / 2;
  const int cy = area.y + area.height / 2;
  run_command({"xdotool", "mousemove", "--sync", std::to_string(cx), std::to_string(cy)}, desktop->x.display);
  run_command({"xdotool", "click", "1"}, desktop->x.display);
  // A left click gives a Down event and an Up event; wait for both.
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; })) << "hung: no click from the tray";

  EXPECT_EQ(events[0].button_state, shell::MouseButtonState::Down);
  const auto& up = events[1];
  EXPECT_EQ(up.kind, shell::TrayIconEvent::Kind::Click);
  EXPECT_EQ(up.button_state, shell::MouseButtonState::Up);
  EXPECT_EQ(up.button, shell::MouseButton::Left);
  EXPECT_EQ(up.position.x, cx);
  EXPECT_EQ(up.position.y, cy);
  // Here rect is the icon's real slot, unlike the 34 px box built around the point when no panel
  // exists.
  EXPECT_EQ(std::get<shell::PhysicalPosition>(up.rect.position), (shell::PhysicalPosition{area.x, area.y}));
  EXPECT_EQ(std::get<shell::PhysicalSize>(up.rect.size),
            (shell::PhysicalSize{static_cast<uint32_t>(area.width), static_cast<uint32_t>(area.height)}));

  run_command({"xdotool", "click", "3"}, desktop->x.display);
  // The right click adds its own Down and Up at indices 2 and 3.
  ASSERT_TRUE(pump_until([&] { return events.size() >= 4; })) << "hung: no right click";
  EXPECT_EQ(events[3].button, shell::MouseButton::Right);
  EXPECT_EQ(events[3].button_state, shell::MouseButtonState::Up);
}

// Whatever height the tray has, the picture is drawn into the slot the tray
// gives the icon, filling its height, never larger than the slot (GTK's own
// drawing rounds up to a stock icon size, which overflows a small tray).
TEST_F(LinuxTrayXEmbed, ThePictureIsDrawnToTheSlotOfEveryTrayHeight) {
  // Each height starts its own trayer and removes the icon at the end, so the next iteration can
  // build the same id again.
  for (const int height : {20, 28, 40}) {
    SCOPED_TRACE(height);
    auto trayer = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                         std::to_string(height), "--SetDockType", "true"});
    ASSERT_TRUE(tray.build(options()));
    const auto* icon = dynamic_cast<const XEmbedTrayIcon*>(tray.item("orvane-tray"));
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(pump_until([&] { return icon->is_embedded() && icon->drawn_side() > 0; }))
        << "hung: the tray never gave the icon a size";
    pump_until([] { return false; }, std::chrono::milliseconds(300));
    const GdkRectangle area = *icon->geometry();
    // The picture never exceeds the slot's smaller side; with height 28 it must be at least 26
    // pixels.
    EXPECT_LE(icon->drawn_side(), std::min(area.width, area.height));
    // trayer keeps a pixel of frame above and below the slot.
    EXPECT_GE(icon->drawn_side(), height - 2);

    // A new picture (the paused one, say) is drawn to the same slot.
    const int side = icon->drawn_side();
    shell::TrayIconAppearance paused;
    // A 64x64 picture, larger than any of these slots, must be scaled to the same side as before.
    paused.icon = shell::RgbaImage{64, 64, std::vector<uint8_t>(64 * 64 * 4, 0x80)};
    paused.tooltip = "Orvane (paused)";
    tray.update("orvane-tray", paused);
    EXPECT_EQ(icon->drawn_side(), side);
    EXPECT_TRUE(tray.remove("orvane-tray"));
  }
}

// The popped-up menu: the one visible GtkMenu among our windows.
GtkMenu* shown_menu() {
  // Each toplevel whose child is a menu is checked; the last visible one found is returned. Only
  // the list is freed, not the windows it names.
  GList* toplevels = gtk_window_list_toplevels();
  GtkMenu* found = nullptr;
  for (GList* each = toplevels; each != nullptr; each = each->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(each->data));
    if (gtk_widget_get_visible(GTK_WIDGET(each->data)) && child != nullptr && GTK_IS_MENU(child)) {
      found = GTK_MENU(child);
    }
  }
  g_list_free(toplevels);
  return found;
}

TEST_F(LinuxTrayXEmbed, ARightClickShowsTheMenuWhoseEntriesReportTheirChoice) {
  auto trayer = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                       "--SetDockType", "true"});
  ASSERT_TRUE(tray.build(options()));
  std::vector<std::string> chosen;
  shell::TrayIconAppearance appearance{.icon = two_pixels(), .tooltip = "Orvane (paused)"};
  appearance.menu = {
      {.id = "open", .label = "Open Orvane"},
      {.id = "pause-capture", .label = "Pause capture", .kind = shell::TrayMenuItem::Kind::Check, .checked = true},
      {.kind = shell::TrayMenuItem::Kind::Separator},
      {.id = "quit", .label = "Quit"}};
  // Each choice is recorded by its item id.
  appearance.on_menu_choice = [&](const shell::TrayMenuChoice& choice) { chosen.push_back(choice.item); };
  ASSERT_TRUE(tray.update("orvane-tray", appearance));
  const auto* icon = dynamic_cast<const XEmbedTrayIcon*>(tray.item("orvane-tray"));
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(pump_until([&] { return icon->is_embedded() && icon->geometry().has_value(); }))
      << "hung: the tray never embedded the icon";
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  const GdkRectangle area = *icon->geometry();
  run_command({"xdotool", "mousemove", "--sync", std::to_string(area.x + area.width / 2),
               std::to_string(area.y + area.height / 2)},
              desktop->x.display);
  run_command({"xdotool", "click", "3"}, desktop->x.display);
  ASSERT_TRUE(pump_until([&] { return shown_menu() != nullptr; })) << "hung: no menu on a right click";
  // With a menu set, a right click pops the menu up instead of raising a click event.
  EXPECT_TRUE(events.empty()) << "a right click with a menu is not a click on the icon";

  GList* children = gtk_container_get_children(GTK_CONTAINER(shown_menu()));
  std::vector<GtkWidget*> entries;
  for (GList* each = children; each != nullptr; each = each->next) entries.push_back(GTK_WIDGET(each->data));
  g_list_free(children);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(entries[0])), "Open Orvane");
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(entries[1]));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(entries[1])));
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(entries[2]));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(entries[3])), "Quit");
  // Building the check item with checked set made it active without reporting a choice.
  EXPECT_TRUE(chosen.empty()) << "setting the check mark chose nothing";

  // Activates "Quit" as if chosen; the choice arrives through the main loop, hence the pump.
  gtk_menu_item_activate(GTK_MENU_ITEM(entries[3]));
  ASSERT_TRUE(pump_until([&] { return !chosen.empty(); })) << "hung: the choice never arrived";
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace orvane::linux_tray::test
