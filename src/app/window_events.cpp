#include "app/window_events.h"

#include "tray/panel.h"
#include "tray/panel_state.h"

namespace orvane::app {
namespace {

void hide_main_and_reset(shell::App& app) {
  if (auto main = app.get_window("main")) tray::hide_panel_window(*main);
  tray::WINDOW_VISIBLE.store(false);
  tray::LAST_WINDOW_SHOWN_AT_MS.store(0);
}

}  // namespace

void on_window_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event) {
  on_window_event_at(app, window, event, tray::now_unix_ms());
}

void on_window_event_at(shell::App& app, shell::Window& window, const shell::WindowEvent& event, uint64_t now_ms) {
  switch (event.kind) {
    case shell::WindowEvent::Kind::CloseRequested:
      if (event.prevent_close) event.prevent_close();
      hide_main_and_reset(app);
      return;
    case shell::WindowEvent::Kind::Focused: {
      if (event.focused || window.label() != "main") return;
      const uint64_t shown_at = tray::LAST_WINDOW_SHOWN_AT_MS.load();
      // The focus often moves away for a moment right after a show (the tray
      // host still holds it); such a loss is not the user leaving.
      const uint64_t elapsed = now_ms > shown_at ? now_ms - shown_at : 0;
      if (shown_at != 0 && elapsed < tray::SHOW_GRACE_MS) return;
      hide_main_and_reset(app);
      return;
    }
    case shell::WindowEvent::Kind::Other:
      return;
  }
}

}  // namespace orvane::app
