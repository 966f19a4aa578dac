#include "panel/pointer_monitor.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "panel/panel.h"
#include "panel/panel_clock.h"

namespace orvane::panel {

using diagnostics::debug_log;

namespace {

void on_outside_press(Panel& panel, shell::Window& window, const shell::PointerEvent& event) {
  const uint64_t now = now_unix_ms();
  if (panel.within_show_grace(now)) return;
  debug_log("global_click_outside: hiding panel");
  panel.hide(&window);
  panel.hiding_click().press_hid_panel(event.x, event.y, now);
}

void on_motion(Panel& panel, shell::App& app, shell::Window& window, const shell::PointerEvent& event) {
  const auto frame = window.frame();
  if (!frame) return;
  const double px = event.x;
  const double py = event.y;
  // Edges count as inside, so the corners give (0, 0) and (width, height).
  const bool inside =
      frame->x <= px && px <= frame->x + frame->width && frame->y <= py && py <= frame->y + frame->height;
  if (inside) {
    app.emit(kNativeMouseMoved, shell::Json{{"x", px - frame->x}, {"y", py - frame->y}});
    panel.note_pointer_inside();
    return;
  }
  if (panel.take_pointer_inside()) {
    app.emit(kNativeMouseLeft, shell::Json::object());
  }
}

}  // namespace

void install_global_click_monitor(const shell::AppHandle& app) {
  if (!app) return;
  if (!the_panel().set_app_handle(app)) {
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
  auto& panel = the_panel();
  if (!panel.visible()) {
    // A new click begins, unless this is the press whose focus loss has
    // just hidden the panel (HidingClick).
    if (event.kind == shell::PointerEvent::Kind::ButtonPress) {
      panel.hiding_click().press_while_hidden(event.x, event.y, now_unix_ms());
    }
    return;
  }
  const auto app = panel.app_handle();
  if (!app) return;
  const auto window = app->get_window(kMainWindowLabel);
  if (!window) return;
  switch (event.kind) {
    case shell::PointerEvent::Kind::ButtonPress: on_outside_press(panel, *window, event); return;
    case shell::PointerEvent::Kind::Motion: on_motion(panel, *app, *window, event); return;
  }
}

}  // namespace orvane::panel
