/*
 * Shows and hides the main panel window and keeps the shared flags in step: WINDOW_VISIBLE, the
 * show time used by the grace period, and MOUSE_INSIDE_WINDOW. toggle_window decides from
 * WINDOW_VISIBLE rather than asking the window, so each hide path here resets that flag. A hook,
 * stored in a function-local static, runs before each show that toggle_window performs.
 */
#include "tray/panel.h"

#include <fmt/format.h>

#include "tray/debug_log.h"
#include "tray/panel_state.h"
#include "tray/placement.h"

namespace orvane::tray {
namespace {

// Written once before the event loop starts, read afterwards only.
std::function<void(shell::App&)>& before_show_hook() {
  // A function-local static exists before its first use, set_before_show_hook included.
  static std::function<void(shell::App&)> hook;
  return hook;
}

}  // namespace

void set_before_show_hook(std::function<void(shell::App&)> hook) { before_show_hook() = std::move(hook); }

void toggle_window(const shell::AppHandle& app,
                   const std::optional<shell::TrayIconEvent>& click) {
  if (!app) return;
  const auto window = app->get_window(MAIN_WINDOW_LABEL);
  if (!window) return;

  // The flag, not the window's actual state, decides which way to toggle.
  const bool visible = WINDOW_VISIBLE.load();
  debug_log(fmt::format("toggle_window: WINDOW_VISIBLE={}", visible));
  if (visible) {
    debug_log("toggle_window: hiding panel");
    hide_panel_window(*window);
    WINDOW_VISIBLE.store(false);
    // Zero means no show, which within_show_grace treats as outside the grace period.
    LAST_WINDOW_SHOWN_AT_MS.store(0);
    return;
  }

  // Marked shown before the window appears, so the grace period covers the
  // focus changes and presses that the show itself causes.
  LAST_WINDOW_SHOWN_AT_MS.store(now_unix_ms());
  WINDOW_VISIBLE.store(true);
  // The hook runs before placement and the show, while the focus is still where the user left it.
  if (const auto& hook = before_show_hook()) hook(*app);
  // Without a click, the window keeps its last position.
  if (click) position_window(*window, *click);
  show_panel_window(*window);
}

void show_panel_window(shell::Window& window) {
  (void)window.show();
  (void)window.set_focus();
  debug_log("show_panel_window: window.show + set_focus");
  WINDOW_VISIBLE.store(true);
}

void hide_panel_window(shell::Window& window) {
  if (const auto app = app_handle()) {
    // The page is told the pointer left before the window hides. Nothing is sent while APP_HANDLE
    // is empty.
    app->emit(NATIVE_MOUSE_LEFT, shell::Json::object());
  }
  MOUSE_INSIDE_WINDOW.store(false);
  (void)window.hide();
}

void toggle_main_window(const shell::AppHandle& app) { toggle_window(app, std::nullopt); }

// Like the hide branch of toggle_window, this does nothing when the application or the main window
// is missing.
void hide_window(const shell::AppHandle& app) {
  if (!app) return;
  const auto window = app->get_window(MAIN_WINDOW_LABEL);
  if (!window) return;
  hide_panel_window(*window);
  WINDOW_VISIBLE.store(false);
  LAST_WINDOW_SHOWN_AT_MS.store(0);
}

}  // namespace orvane::tray
