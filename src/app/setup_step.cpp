#include "app/setup_step.h"

#include "clipboard/monitor.h"
#include "diagnostics/debug_log.h"
#include "tray/tray_setup.h"

namespace orvane::app {

Status setup(const shell::AppHandle& app) {
  if (auto tray = tray::setup_tray(app); !tray) return tray;
  // Without a clipboard (no X server reachable) the panel still works on
  // what is stored; the monitor simply has nothing to watch.
  if (auto clipboard = clipboard::open_system_clipboard()) {
    if (auto started = clipboard::start_clipboard_monitor(app, std::move(*clipboard)); !started) {
      diagnostics::debug_log("clipboard monitor not started: " + started.error());
    }
  } else {
    diagnostics::debug_log("clipboard unavailable: " + clipboard.error());
  }
  app->set_accessory_activation_policy();
  return {};
}

}  // namespace orvane::app
