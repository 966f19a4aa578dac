/*
 * Creates the tray icon and routes its clicks. setup_tray removes any tray under either known id,
 * builds a new one whose handler holds only a weak reference to the application, then installs the
 * global pointer monitor. handle_tray_event acts only on button releases: a left release toggles
 * the panel at the click position, a right release exits.
 */
#include "tray/tray_setup.h"

#include <unistd.h>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "diagnostics/debug_text.h"
#include "panel/panel.h"
#include "panel/pointer_monitor.h"
#include "tray/icon_file.h"

namespace orvane::tray {

using diagnostics::debug_button;
using diagnostics::debug_log;
using diagnostics::debug_position;
using diagnostics::debug_size;
using diagnostics::debug_string;
using diagnostics::fixed_number;

namespace {

// Falls back to the application's default window icon, without logging, when the PNG cannot be
// read or decoded.
shell::RgbaImage tray_icon_image(const shell::App& app) {
  // A missing icon file is the usual case outside a checkout; not worth a line.
  if (auto image = read_png_icon(std::string(TRAY_ICON_PATH))) return std::move(*image);
  return app.default_window_icon();
}

}  // namespace

Status setup_tray(const shell::AppHandle& app) {
  if (!app) return fail("setup_tray: no application");
  debug_log(fmt::format("setup_tray pid={}", ::getpid()));

  // A tray under either id is removed first, so the one built below is the only tray this setup
  // leaves.
  if (app->has_tray(TRAY_ID) && app->remove_tray_by_id(TRAY_ID)) {
    debug_log("removed existing tray by custom id");
  }
  if (app->has_tray(DEFAULT_TRAY_ID) && app->remove_tray_by_id(DEFAULT_TRAY_ID)) {
    debug_log("removed existing tray by default id");
  }

  shell::TrayIconOptions options;
  options.id = std::string(TRAY_ID);
  options.icon = tray_icon_image(*app);
  options.icon_as_template = true;
  options.tooltip = std::string(kTrayTooltip);
  // The shell owns the tray icon and with it this handler; a weak reference
  // keeps the application from owning itself.
  options.on_event = [weak = std::weak_ptr<shell::App>(app)](const shell::TrayIconEvent& event) {
    if (const auto app = weak.lock()) handle_tray_event(app, event);
  };
  // A build failure is returned as is, and the pointer monitor is then not installed.
  if (auto built = app->build_tray(std::move(options)); !built) return built;

  // A missing window is only logged; the monitor is installed regardless.
  if (!app->get_window(panel::kMainWindowLabel)) {
    debug_log("setup_tray: main window not found; panel setup skipped");
  }
  panel::install_global_click_monitor(app);
  return {};
}

void handle_tray_event(const shell::AppHandle& app, const shell::TrayIconEvent& event) {
  // Only a Click whose button state is Up acts; presses and other event kinds are ignored.
  if (event.kind != shell::TrayIconEvent::Kind::Click || event.button_state != shell::MouseButtonState::Up) {
    return;
  }
  debug_log(fmt::format("tray_click id={} button={} pos=({},{}) rect_pos={} rect_size={}", debug_string(event.id),
                        debug_button(event.button), fixed_number(event.position.x, 1),
                        fixed_number(event.position.y, 1), debug_position(event.rect.position),
                        debug_size(event.rect.size)));
  switch (event.button) {
    // The event is passed as the click, so the panel is placed under the icon.
    case shell::MouseButton::Left: panel::toggle_window(app, event); return;
    // A right-button release ends the application with status 0.
    case shell::MouseButton::Right: app->exit(0); return;
    case shell::MouseButton::Middle: return;
  }
}

}  // namespace orvane::tray
