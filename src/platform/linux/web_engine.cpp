#include "platform/linux/web_engine.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gdk/gdkx.h>

#include "platform/linux/asset_scheme.h"
#include "platform/linux/system_clipboard/system_clipboard.h"

namespace orvane::platform {
namespace {

constexpr double kMemoryCheckSeconds = 600;

bool is_own_page(const char* uri) {
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kScheme) + ":");
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      if (is_own_page(uri) || (uri != nullptr && std::string_view(uri).starts_with("about:"))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // The content policy already keeps the page's own requests home; a
      // response from anywhere else is not shown either.
      WebKitURIRequest* request =
          webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(request);
      if (is_own_page(uri) || (uri != nullptr && std::string_view(uri).starts_with("about:"))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// Every request the page makes must stay on our scheme: no remote content.
void refuse_remote_resources(WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer) {
  if (!is_own_page(webkit_uri_request_get_uri(request)) &&
      !std::string_view(webkit_uri_request_get_uri(request)).starts_with("about:") &&
      !std::string_view(webkit_uri_request_get_uri(request)).starts_with("data:")) {
    webkit_uri_request_set_uri(request, "about:blank");
  }
}

}  // namespace

void choose_web_renderer() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  int opcode = 0;
  int event = 0;
  int error = 0;
  // Frames travel as DMA buffers only where the X server can import them
  // (DRI3). Without it (Xvfb, some remote displays) the panel would show an
  // empty background, so frames go through shared memory instead.
  if (!XQueryExtension(gdk_x11_display_get_xdisplay(display), "DRI3", &opcode, &event, &error)) {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }
}

WebKitWebContext* create_web_context(const shell::AppConfig& config, bool automation) {
  // The page's script runs in the engine's interpreter only, never compiled
  // to machine code: a page of a few hundred rows has no loop hot enough to
  // gain from it, while the compilers' code and what they emit kept the web
  // process 9 MB larger at rest and let it grow by 10 MB more with use (see
  // src/base/NOTES.md). Set before the engine starts, so that this process
  // and the web process it starts both read it; a value the user set wins.
  g_setenv("JSC_useJIT", "0", FALSE);
  // The engine's watch on the system's free memory wakes this process every
  // 5 s, for ever, to tell the web process to drop caches when memory runs
  // low: a one-page panel keeps next to none (see create_web_context's cache
  // model), and its web process still watches its own size (below).
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  // An ephemeral context keeps no caches or storage on disk: the page keeps
  // its data in our database, not in the engine.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  // The web process measures its own memory (reading its whole smaps, tens
  // of ms of CPU) every 30 s by default, to act on pressure near a limit a
  // one-page panel never nears: every 10 minutes is plenty, and the idle
  // panel sleeps in between.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryCheckSeconds);
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                              "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  // One local page: no page cache, no memory cache worth keeping.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context, config.assets);
  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content, bool automation,
                               bool transparent) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, std::getenv("ORVANE_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("ORVANE_WEB_CONSOLE") != nullptr);
  webkit_settings_set_enable_page_cache(settings, FALSE);

  // What the page needs to know about this desktop before its first render.
  const auto notice = clipboard_limitation_notice();
  const std::string platform_script =
      fmt::format("window.__ORVANE__ = Object.freeze({{ platform: 'linux', transparent: {}, clipboardNotice: {} }});",
                  transparent ? "true" : "false", notice ? nlohmann::json(*notice).dump() : "null");
  WebKitUserScript* script = webkit_user_script_new(platform_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  if (transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(refuse_remote_resources), nullptr);
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);
  return view;
}

void automate_with(WebKitWebContext* context, WebKitWebView* view) {
  if (!webkit_web_context_is_automation_allowed(context)) return;
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "Orvane");
                     webkit_application_info_set_version(info, 0, 1, 0);
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) -> WebKitWebView* {
                                        return WEBKIT_WEB_VIEW(view);
                                      }),
                                      data);
                   }),
                   view);
  // The driver ends its session by closing the view: that ends Orvane.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                     if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v))) {
                       if (GtkApplication* app = gtk_window_get_application(GTK_WINDOW(top))) {
                         g_application_quit(G_APPLICATION(app));
                       }
                     }
                   }),
                   nullptr);
}

void load_page(WebKitWebView* view, const std::string& path) {
  const std::string uri = fmt::format("{}/{}", kPageOrigin, path);
  webkit_web_view_load_uri(view, uri.c_str());
}

}  // namespace orvane::platform
