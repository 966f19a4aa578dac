// TEMPORARY stand-in until the tray branch lands.
#include <chrono>
#include <mutex>
#include <fmt/format.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include "tray/panel.h"
#include "tray/panel_commands.h"
#include "tray/panel_state.h"
#include "tray/tray_setup.h"
namespace orvane::tray {
// Process-wide flags shared with the panel and pointer code; all start cleared.
std::atomic<bool> WINDOW_VISIBLE{false};
std::atomic<uint64_t> LAST_WINDOW_SHOWN_AT_MS{0};
std::atomic<bool> MOUSE_INSIDE_WINDOW{false};
namespace { std::mutex g_mutex; shell::AppHandle g_app; }
// Whole milliseconds since the epoch from the wall clock, or 0 before the epoch. There is no test
// clock override here.
uint64_t now_unix_ms() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  if (d.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}
// Saturates at 0 when the clock reads at or before since.
uint64_t elapsed_since_ms(uint64_t since) { auto n = now_unix_ms(); return n > since ? n - since : 0; }
// The mutex guards g_app. The first non-empty handle is kept and later calls return false; an
// empty handle leaves the slot open.
bool set_app_handle(shell::AppHandle app) { std::lock_guard l(g_mutex); if (g_app) return false; g_app = std::move(app); return true; }
shell::AppHandle app_handle() { std::lock_guard l(g_mutex); return g_app; }
// Appends one line to the file named by ORVANE_DEBUG_LOG, else /tmp/orvane_debug.log, opening and
// closing it for each message. A failed open drops the message silently.
void debug_log(std::string_view message) {
  const char* p = std::getenv("ORVANE_DEBUG_LOG");
  if (FILE* f = std::fopen(p ? p : "/tmp/orvane_debug.log", "a")) { fmt::print(f, "{}\n", message); std::fclose(f); }
}
void show_panel_window(shell::Window& w) { (void)w.show(); (void)w.set_focus(); debug_log("show_panel_window: window.show + set_focus"); WINDOW_VISIBLE.store(true); }
void hide_panel_window(shell::Window& w) { if (auto a = app_handle()) a->emit("native-mouse-left", shell::Json::object()); MOUSE_INSIDE_WINDOW.store(false); (void)w.hide(); }
// The click is ignored, so no placement happens and no before-show hook runs. app is dereferenced
// without a null check.
void toggle_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>&) {
  auto w = app->get_window("main"); if (!w) return;
  bool v = WINDOW_VISIBLE.load(); debug_log(fmt::format("toggle_window: WINDOW_VISIBLE={}", v));
  if (v) { debug_log("toggle_window: hiding panel"); hide_panel_window(*w); WINDOW_VISIBLE.store(false); LAST_WINDOW_SHOWN_AT_MS.store(0); return; }
  LAST_WINDOW_SHOWN_AT_MS.store(now_unix_ms()); WINDOW_VISIBLE.store(true); show_panel_window(*w);
}
void toggle_main_window(const shell::AppHandle& app) { toggle_window(app, std::nullopt); }
void hide_window(const shell::AppHandle& app) { if (auto w = app->get_window("main")) { hide_panel_window(*w); WINDOW_VISIBLE.store(false); LAST_WINDOW_SHOWN_AT_MS.store(0); } }
// Builds no tray icon: it logs the process id, fills APP_HANDLE if it is still empty, and always
// succeeds.
Status setup_tray(const shell::AppHandle& app) { debug_log(fmt::format("setup_tray pid={}", getpid())); set_app_handle(app); return {}; }
}
