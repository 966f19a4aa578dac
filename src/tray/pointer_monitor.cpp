#include "tray/pointer_monitor.h"

#include <fmt/format.h>

#include "tray/debug_log.h"
#include "tray/panel.h"
#include "tray/panel_state.h"

namespace orvane::tray {

namespace {

void on_outside_press(shell::App& app, shell::Window& window) {
  if (within_show_grace(LAST_WINDOW_SHOWN_AT_MS.load())) return;
  debug_log("global_click_outside: hiding panel");
  (void)window.hide();
  WINDOW_VISIBLE.store(false);
  LAST_WINDOW_SHOWN_AT_MS.store(0);
  MOUSE_INSIDE_WINDOW.store(false);
  // Sent whether or not the pointer was over the panel: the page drops any
  // hover state it may still hold.
  app.emit(NATIVE_MOUSE_LEFT, shell::Json::object());
}

void on_motion(shell::App& app, shell::Window& window, const shell::PointerEvent& event) {
  const auto frame = window.frame();
  if (!frame) return;
  const double px = event.x;
  const double py = event.y;
  // Edges count as inside, so the corners give (0, 0) and (width, height).
  const bool inside = frame->x <= px && px <= frame->x + frame->width &&
                      frame->y <= py && py <= frame->y + frame->height;
  if (inside) {
    app.emit(NATIVE_MOUSE_MOVED, shell::Json{{"x", px - frame->x}, {"y", py - frame->y}});
    MOUSE_INSIDE_WINDOW.store(true);
    return;
  }
  // One exchange, so a leave is announced exactly once.
  if (MOUSE_INSIDE_WINDOW.exchange(false)) {
    app.emit(NATIVE_MOUSE_LEFT, shell::Json::object());
  }
}

}  // namespace

void install_global_click_monitor(shell::AppHandle app) {
  if (!app) return;
  if (!set_app_handle(app)) {
    debug_log("install_global_click_monitor: already installed; skipping");
    return;
  }
  const auto monitor = app->add_global_pointer_monitor(&click_outside_handler);
  if (!monitor) {
    // The panel then hides only through the tray icon, the commands and the
    // window events.
    debug_log(fmt::format("install_global_click_monitor: {}", monitor.error()));
    return;
  }
  debug_log(fmt::format("install_global_click_monitor: monitor={:#x}", *monitor));
}

void click_outside_handler(const shell::PointerEvent& event) {
  if (!WINDOW_VISIBLE.load()) return;
  const auto app = app_handle();
  if (!app) return;
  const auto window = app->get_window(MAIN_WINDOW_LABEL);
  if (!window) return;
  switch (event.kind) {
    case shell::PointerEvent::Kind::ButtonPress:
      on_outside_press(*app, *window);
      return;
    case shell::PointerEvent::Kind::Motion:
      on_motion(*app, *window, event);
      return;
  }
}

}  // namespace orvane::tray
