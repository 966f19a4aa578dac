/*
 * Keeps the process's one Panel and the commands that show, hide and toggle its window. Every show
 * goes through Panel::show and every hide through Panel::hide, which keep the visible flag, the
 * show time and the pointer flag in step. The free functions look up the "main" window from an
 * application handle and then call those two. toggle_window hands its decision to the main thread,
 * while open_window and hide_window act on the calling thread.
 */
#include "panel/panel.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "panel/panel_clock.h"
#include "panel/placement.h"
#include "panel/test_support.h"

namespace orvane::panel {

using diagnostics::debug_log;

// Delegates to the clock's rule, so a hidden panel, whose show time is 0, is never within the
// grace period.
bool Panel::within_show_grace(uint64_t now_ms) const { return panel::within_show_grace(shown_at_ms(), now_ms); }

void Panel::show(shell::Window& window, const std::optional<shell::TrayIconEvent>& click) {
  last_window_shown_at_ms_.store(now_unix_ms());
  window_visible_.store(true);
  hiding_click_.forget();
  if (before_show_) {
    if (const auto app = app_handle()) before_show_(*app);
  }
  if (click) {
    // A rectangle comes back only when placement chose a monitor. It then goes to hiding_click_; a
    // failed placement leaves the record as forget() left it.
    if (const auto icon = position_window(window, *click)) hiding_click_.note_tray_icon(*icon);
  }
  (void)window.show();
  (void)window.set_focus();
  debug_log("show_panel_window: window.show + set_focus");
}

void Panel::hide(shell::Window* window) {
  if (const auto app = app_handle()) {
    // Sent whether or not the pointer was over the panel: the page drops any
    // hover state it may still hold.
    app->emit(kNativeMouseLeft, shell::Json::object());
  }
  mouse_inside_window_.store(false);
  if (window != nullptr) (void)window->hide();
  window_visible_.store(false);
  last_window_shown_at_ms_.store(0);
}

bool Panel::set_app_handle(shell::AppHandle app) {
  Cell expected = Cell::Empty;
  // Only the caller that moves the cell from Empty to Filling writes the value. A second or
  // concurrent caller gets false, and its handle is dropped.
  if (!app_cell_.compare_exchange_strong(expected, Cell::Filling)) return false;
  app_value_ = std::move(app);
  app_cell_.store(Cell::Filled);
  return true;
}

shell::AppHandle Panel::app_handle() const {
  // Also empty while another thread is still filling the cell, so a reader never sees a
  // half-written handle.
  if (app_cell_.load() != Cell::Filled) return nullptr;
  return app_value_;
}

Panel& the_panel() {
  // Built on first use; C++ runs that construction once, even with concurrent first callers.
  static Panel panel;
  return panel;
}

namespace {

// The decision and what it does, on the main thread only: two toggles at
// once (a shortcut and a command, say) would otherwise both see the panel
// hidden and both show it.
void toggle_here(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click) {
  const auto window = app->get_window(kMainWindowLabel);
  if (!window) return;

  auto& panel = the_panel();
  const bool visible = panel.visible();
  debug_log(fmt::format("toggle_window: WINDOW_VISIBLE={}", visible));
  if (visible) {
    debug_log("toggle_window: hiding panel");
    panel.hide(window.get());
    return;
  }
  // Checked only for tray clicks: a shortcut or command toggle always shows a hidden panel.
  if (click && panel.hiding_click().absorbs_activation(now_unix_ms())) {
    debug_log("toggle_window: the click's press already hid the panel");
    return;
  }
  panel.show(*window, click);
}

}  // namespace

void toggle_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click) {
  if (!app) return;
  app->run_on_main_thread([&app, &click] { toggle_here(app, click); });
}

void open_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click) {
  if (!app) return;
  const auto window = app->get_window(kMainWindowLabel);
  if (!window) return;
  auto& panel = the_panel();
  if (!panel.visible()) {
    debug_log("open_window: showing panel");
    panel.show(*window, click);
    return;
  }
  debug_log("open_window: panel already shown; focusing it");
  (void)window->show();
  (void)window->set_focus();
}

void show_panel_window(shell::Window& window) { the_panel().show(window, std::nullopt); }

void hide_panel_window(shell::Window& window) { the_panel().hide(&window); }

void toggle_main_window(const shell::AppHandle& app) { toggle_window(app, std::nullopt); }

void hide_window(const shell::AppHandle& app) {
  if (!app) return;
  const auto window = app->get_window(kMainWindowLabel);
  if (!window) return;
  the_panel().hide(window.get());
}

namespace test_support {

void PanelProbe::reset() {
  auto& panel = the_panel();
  set(false, 0, false);
  panel.hiding_click_.clear();
  panel.app_value_.reset();
  // The value is dropped before the cell reads Empty again, so a later set_app_handle can fill it
  // afresh.
  panel.app_cell_.store(Panel::Cell::Empty);
}

void PanelProbe::set(bool visible, uint64_t shown_at_ms, bool pointer_inside) {
  auto& panel = the_panel();
  panel.window_visible_.store(visible);
  panel.last_window_shown_at_ms_.store(shown_at_ms);
  panel.mouse_inside_window_.store(pointer_inside);
}

}  // namespace test_support

}  // namespace orvane::panel
