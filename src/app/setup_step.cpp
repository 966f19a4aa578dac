#include "app/setup_step.h"

#include <cstdio>

#include "app/facilities.h"
#include "clipboard/monitor.h"
#include "desktop/desktop_settings.h"
#include "desktop/tray_menu.h"
#include "diagnostics/debug_log.h"
#include "image_text/image_text_reading.h"
#include "sql/config_dir.h"
#include "tray/tray_setup.h"

namespace orvane::app {
namespace {

void report_clipboard(const std::string& line) {
  diagnostics::debug_log(line);
  std::fprintf(stderr, "orvane: %s\n", line.c_str());
}

// What the monitor decided about each change: the debug log only, as it
// comes at every copy.
void log_clipboard_decision(const std::string& line) { diagnostics::debug_log(line); }

}  // namespace

Status setup(const shell::AppHandle& app, ProcessState& state) {
  open_database_early(app);
  if (auto tray = tray::setup_tray(app); !tray) return tray;
  // Before the monitor's first poll, so a pause kept from the last run holds
  // from the start.
  const desktop::DesktopPaths& paths = desktop::process_desktop_paths();
  desktop::restore_desktop_settings(*state.desktop(), paths);
  desktop::refresh_tray(app, state.desktop(), paths);
  // The monitor opens the clipboard itself and keeps trying while it cannot
  // (no X server reachable yet); the panel meanwhile works on what is stored.
  auto started = clipboard::start_clipboard_monitor(app, clipboard::open_system_clipboard, report_clipboard,
                                                    hold_announced_capture, log_clipboard_decision, state.capture());
  if (started) {
    state.keep_monitor(std::move(*started));
  } else {
    report_clipboard("clipboard monitor not started: " + started.error());
  }
  image_text::start_image_text_reading(sql::default_config_dir() / "orvane.db", report_clipboard, new_images_bell());
  app->set_accessory_activation_policy();
  return {};
}

}  // namespace orvane::app
