// The platform shell on GTK 3 and WebKitGTK: one instance per user, the
// panel window with its web view, and the event loop.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "platform/linux/asset_scheme.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/instance_client.h"
#include "platform/linux/instance_service.h"
#include "platform/linux/keys/focus_kept.h"
#include "platform/linux/linux_app.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/web_engine.h"
#include "platform/linux/x11_window_id.h"
#include "shell/command_router.h"
#include "shell/instance_link.h"
#include "shell/shell.h"

namespace orvane::shell {
namespace {

using platform::LinuxApp;
using platform::PanelWindow;

struct ShellState {
  ShellSetup setup;
  ShellOptions options;
  std::shared_ptr<LinuxApp> app;
  std::unique_ptr<CommandRouter> router;
  bool started = false;
  // Windows whose page is loading, until the application has started.
  struct Loading {
    WindowConfig config;
    GtkWindow* window;
  };
  std::vector<Loading> loading;
  // Web process ends that came soon after the previous reload, in a row.
  int quick_crashes = 0;
  gint64 last_reload_us = 0;
};

void connect_window_events(ShellState& state, const std::shared_ptr<PanelWindow>& window) {
  struct Binding {
    ShellState* state;
    std::weak_ptr<PanelWindow> window;
  };
  auto* binding = new Binding{&state, window};
  GtkWidget* widget = GTK_WIDGET(window->gtk_window());
  g_signal_connect_data(
      widget, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        bool prevented = false;
        auto* b = static_cast<Binding*>(data);
        auto window = b->window.lock();
        if (window && b->state->setup.on_window_event) {
          b->state->setup.on_window_event(
              *b->state->app, *window,
              WindowEvent{.kind = WindowEvent::Kind::CloseRequested, .prevent_close = [&] { prevented = true; }});
        }
        return prevented ? TRUE : FALSE;
      }),
      binding, [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags(0));
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* b = static_cast<Binding*>(data);
                     auto window = b->window.lock();
                     if (window && b->state->setup.on_window_event) {
                       b->state->setup.on_window_event(
                           *b->state->app, *window, WindowEvent{.kind = WindowEvent::Kind::Focused, .focused = true});
                     }
                     return FALSE;
                   }),
                   binding);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* b = static_cast<Binding*>(data);
                     auto window = b->window.lock();
                     // A key grab (the global shortcut pressed) only lends
                     // the keyboard: the focus itself has not moved.
                     if (window && x11_keys::x_focus_within(platform::x11_window_id(window->gtk_window())))
                       return FALSE;
                     if (window && b->state->setup.on_window_event) {
                       b->state->setup.on_window_event(
                           *b->state->app, *window, WindowEvent{.kind = WindowEvent::Kind::Focused, .focused = false});
                     }
                     return FALSE;
                   }),
                   binding);
}

constexpr gint64 kQuickCrashUs = 10'000'000;
constexpr guint kMaxReloadDelayMs = 60'000;

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was terminated";
  }
  return "ended";
}

// The page stores every capture; without its process nothing would be
// stored again. The page is loaded anew, and what the core announces in
// between waits for it to listen.
void watch_web_process(ShellState& state, WebKitWebView* view) {
  g_signal_connect(
      view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto& state = *static_cast<ShellState*>(data);
        if (state.app && state.app->bridge()) state.app->bridge()->page_gone();
        // A page that takes its process down again and again
        // is reloaded less and less often (up to once a
        // minute) rather than in a tight loop.
        const gint64 now = g_get_monotonic_time();
        state.quick_crashes = now - state.last_reload_us < kQuickCrashUs ? state.quick_crashes + 1 : 0;
        const guint delay_ms = state.quick_crashes == 0
                                   ? 0
                                   : std::min<guint>(kMaxReloadDelayMs, 1000u << std::min(state.quick_crashes - 1, 6));
        state.last_reload_us = now + gint64{delay_ms} * 1000;
        if (state.setup.report) {
          state.setup.report(
              delay_ms == 0
                  ? fmt::format("the panel's web process {}; loading the page again", termination_reason(reason))
                  : fmt::format("the panel's web process {} again; loading the page again in {} s",
                                termination_reason(reason), delay_ms / 1000));
        }
        // Reloading from inside the signal would race the
        // engine's own clean-up of the dead process.
        g_timeout_add_full(
            G_PRIORITY_DEFAULT_IDLE, delay_ms,
            +[](gpointer view) -> gboolean {
              webkit_web_view_reload(WEBKIT_WEB_VIEW(view));
              return G_SOURCE_REMOVE;
            },
            g_object_ref(view), g_object_unref);
      }),
      &state);
}

// An application window, joined to the application once it has started
// (GTK refuses windows before that).
GtkWindow* create_gtk_window(const WindowConfig& config, bool& transparent) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(GTK_TYPE_APPLICATION_WINDOW, nullptr));
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_accept_focus(window, config.focus);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_widget_set_size_request(widget, static_cast<int>(config.width), static_cast<int>(config.height));

  // A see-through window needs a compositor; without one the page paints the
  // whole window opaque.
  transparent = false;
  GdkScreen* screen = gtk_widget_get_screen(widget);
  if (config.transparent && gdk_screen_is_composited(screen)) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(widget, visual);
      gtk_widget_set_app_paintable(widget, TRUE);
      transparent = true;
    }
  }
  return window;
}

// Each window's web view, made and loading its page before the application
// registers on the bus and starts: the web process then starts beside the
// registration instead of after it. Nothing the page sends is handled before
// the setup step has run, as the main loop turns only once that is done.
void start_page_loads(ShellState& state) {
  WebKitWebContext* context = platform::create_web_context(state.setup.config, state.options.automation);
  for (const WindowConfig& config : state.setup.config.windows) {
    bool transparent = false;
    GtkWindow* gtk_window = create_gtk_window(config, transparent);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = platform::create_web_view(context, content, state.options.automation, transparent);
    gtk_container_add(GTK_CONTAINER(gtk_window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    // Only the page of the panel window may invoke commands.
    if (config.label == "main") {
      state.app->attach_bridge(std::make_unique<platform::PageBridge>(
          view, content, state.app, [&state](Invocation invocation) { state.router->route(std::move(invocation)); }));
      std::vector<Plugin> plugins = state.setup.plugins;
      plugins.push_back(state.app->bridge()->event_plugin());
      state.router = std::make_unique<CommandRouter>(
          std::move(plugins), state.setup.dispatcher, state.setup.is_permitted,
          [app = state.app](std::function<void()> task) { app->spawn(std::move(task)); });
      platform::automate_with(context, view);
      watch_web_process(state, view);
    }
    g_object_unref(content);
    platform::load_page(view, config.url);
    state.loading.push_back({config, gtk_window});
  }
}

// The windows join the application, which has started by now.
void create_windows(ShellState& state, GtkApplication* application) {
  for (auto& [config, gtk_window] : state.loading) {
    gtk_window_set_application(gtk_window, application);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(gtk_window), FALSE);
    auto window = std::make_shared<PanelWindow>(config.label, gtk_window);
    state.app->add_window(window);
    connect_window_events(state, window);
    gtk_widget_realize(GTK_WIDGET(gtk_window));
    if (config.visible) gtk_widget_show(GTK_WIDGET(gtk_window));
  }
  state.loading.clear();
}

void on_activate(GtkApplication* application, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  if (state.started) return;
  state.started = true;
  g_application_hold(G_APPLICATION(application));
  create_windows(state, application);

  if (state.setup.setup) {
    if (auto ok = state.setup.setup(state.app); !ok) {
      fmt::print(stderr, "orvane: setup failed: {}\n", ok.error());
      std::fflush(stderr);
      _exit(101);
    }
  }
  if (state.options.toggle && state.setup.on_toggle_request) state.setup.on_toggle_request(state.app);
}

void add_toggle_action(ShellState& state, GtkApplication* application) {
  GSimpleAction* action = g_simple_action_new("toggle", nullptr);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                     auto& state = *static_cast<ShellState*>(data);
                     if (state.app && state.setup.on_toggle_request) {
                       // The toggle body blocks on window operations; keep it
                       // off the main loop like any command.
                       state.app->spawn([app = state.app, toggle = state.setup.on_toggle_request] { toggle(app); });
                     }
                   }),
                   &state);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
  g_object_unref(action);
}

void export_instance(ShellState& state, GApplication* application) {
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  if (!bus) return;
  // An automated session does not take part in the single-instance check,
  // but scripts still reach it under the usual name while nobody else holds
  // it (on a test's private bus).
  if (state.options.automation) {
    g_bus_own_name_on_connection(bus, state.setup.config.identifier.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                 nullptr, nullptr, nullptr, nullptr);
  }
  ShellState* s = &state;
  auto exported = platform::export_instance_service(
      bus, platform::InstanceRequests{
               .toggle =
                   [s] {
                     if (s->app && s->setup.on_toggle_request) {
                       s->app->spawn([app = s->app, toggle = s->setup.on_toggle_request] { toggle(app); });
                     }
                   },
               .history_changed =
                   [s] {
                     if (s->app) s->app->emit(kHistoryChangedEvent, Json::object());
                   },
               .copy =
                   [s](std::string type, std::string content, std::function<void(Status)> done) {
                     if (!s->app || !s->setup.copy_entry) {
                       done(fail("Orvane is still starting"));
                       return;
                     }
                     s->app->spawn([copy = s->setup.copy_entry, type = std::move(type), content = std::move(content),
                                    done = std::move(done)] { done(copy(type, content)); });
                   },
               .set_capture_paused =
                   [s](bool paused, std::function<void(Status)> done) {
                     if (!s->app || !s->setup.set_capture_paused) {
                       done(fail("Orvane is still starting"));
                       return;
                     }
                     s->app->spawn([app = s->app, set = s->setup.set_capture_paused, paused, done = std::move(done)] {
                       done(set(app, paused));
                     });
                   },
           });
  if (!exported && state.setup.report) state.setup.report("the command line cannot reach Orvane: " + exported.error());
}

// Another holder of our name answers within a deadline, or we say why we
// give up: a frozen instance must not hang the desktop's shortcut.
std::optional<int> forward_to_running_instance(const ShellSetup& setup, const ShellOptions& options) {
  if (options.automation) return std::nullopt;
  auto link = platform::connect_instance_link(setup.config.identifier);
  const auto answered = options.toggle ? link->toggle_panel() : link->ping();
  if (answered) {
    if (!options.toggle) fmt::print("Orvane is already running\n");
    return 0;
  }
  if (answered.error().kind == InstanceError::Kind::NotRunning) return std::nullopt;
  fmt::print(stderr, "orvane: {}\n", answered.error().message);
  return 1;
}

}  // namespace

int run_shell(ShellSetup setup, const ShellOptions& options) {
  // The window stays an X11 window on Wayland desktops too (through
  // XWayland): placing the panel beside the tray needs global coordinates,
  // which Wayland does not give. The clipboard has its own Wayland service.
  g_setenv("GDK_BACKEND", "x11", TRUE);
  if (auto forwarded = forward_to_running_instance(setup, options)) return *forwarded;
  if (!gtk_init_check(nullptr, nullptr)) {
    fmt::print(stderr, "orvane: cannot open a display (is DISPLAY set?)\n");
    return 1;
  }
  platform::choose_web_renderer();
  // Automated sessions run side by side with a real one, so they skip the
  // single-instance check.
  const auto flags = options.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  platform::GObjectPtr<GtkApplication> application(gtk_application_new(setup.config.identifier.c_str(), flags));
  auto state = std::make_unique<ShellState>(ShellState{.setup = std::move(setup), .options = options});
  add_toggle_action(*state, application.get());
  platform::remember_main_thread();
  state->app = std::make_shared<LinuxApp>(application.get(), state->setup.config.default_window_icon);
  start_page_loads(*state);

  platform::GErrorPtr error;
  GError* raw_error = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &raw_error)) {
    error.reset(raw_error);
    fmt::print(stderr, "orvane: {}\n", error ? error->message : "cannot register the application");
    return 1;
  }
  if (g_application_get_is_remote(G_APPLICATION(application.get()))) {
    if (options.toggle) {
      g_action_group_activate_action(G_ACTION_GROUP(application.get()), "toggle", nullptr);
    } else {
      fmt::print("Orvane is already running\n");
    }
    // Running a remote instance only forwards an activation (which the first
    // instance ignores), flushes the bus and unregisters cleanly.
    g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    return 0;
  }

  export_instance(*state, G_APPLICATION(application.get()));
  g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), state.get());
  g_application_run(G_APPLICATION(application.get()), 0, nullptr);
  const int status = state->app ? state->app->exit_status() : 0;
  // Detached threads (the clipboard monitor, the pointer source) are still
  // running; leave without tearing down what they use.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace orvane::shell
