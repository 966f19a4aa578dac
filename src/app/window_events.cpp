#include "app/window_events.h"

#include "panel/panel.h"
#include "panel/panel_clock.h"

namespace orvane::app {
namespace {

// Without a main window there is nothing to hide, but the panel still counts
// as hidden afterwards.
void hide_main(shell::App& app) {
  panel::the_panel().hide(app.get_window(panel::kMainWindowLabel).get());
}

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
      if (panel::the_panel().within_show_grace(now_ms)) return;
      hide_main(app);
      return;
    }
    case shell::WindowEvent::Kind::Other:
      return;
  }
}

}  // namespace orvane::app
