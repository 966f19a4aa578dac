#include "app/window_events.h"

#include "panel/panel.h"
#include "panel/panel_clock.h"

namespace orvane::app {
namespace {

// Without a main window there is nothing to hide, but the panel still counts
// as hidden afterwards.
void hide_main(shell::App& app) { panel::the_panel().hide(app.get_window(panel::kMainWindowLabel).get()); }

}  // namespace

void on_window_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event) {
  on_window_event_at(app, window, event, panel::now_unix_ms());
}

void on_window_event_at(shell::App& app, shell::Window& window, const shell::WindowEvent& event, uint64_t now_ms) {
  switch (event.kind) {
    case shell::WindowEvent::Kind::CloseRequested:
      if (event.prevent_close) event.prevent_close();
      hide_main(app);
      return;
    case shell::WindowEvent::Kind::Focused: {
      if (event.focused || window.label() != panel::kMainWindowLabel) return;
      // The focus often moves away for a moment right after a show (the tray
      // host still holds it); such a loss is not the user leaving.
      auto& panel = panel::the_panel();
      if (panel.within_show_grace(now_ms)) return;
      const bool was_visible = panel.visible();
      hide_main(app);
      // A press on the tray icon may move the focus to the tray host before
      // the icon reports its activation; that activation must not show the
      // panel again. The focus leaving a panel already hidden is our own hide.
      if (was_visible) panel.hiding_click().hid_panel(now_ms);
      return;
    }
    case shell::WindowEvent::Kind::Other: return;
  }
}

}  // namespace orvane::app
