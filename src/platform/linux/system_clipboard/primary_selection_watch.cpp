// The primary selection is watched through Wayland data control where the
// compositor tells it there, and otherwise on the X display: on X11 itself,
// and on Wayland through XWayland, which hands the compositor's primary
// selection to X clients. Never both: each would announce every selection.
#include <cstdlib>

#include "clipboard/selection_watch.h"
#include "platform/linux/clipboard/primary_watcher.h"
#include "platform/linux/wayland_clipboard/wayland_primary_watcher.h"

namespace orvane::clipboard {

Result<std::unique_ptr<SelectionWatch>> watch_primary_selection(SelectionWatchHooks hooks) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    auto native = wayland_clipboard::watch_wayland_primary("", hooks);
    if (native) {
      if (hooks.report) hooks.report("selected text: watching the primary selection through Wayland data control");
      return std::move(*native);
    }
    if (hooks.report) {
      hooks.report("selected text: " + native.error().message + "; watching the primary selection through XWayland");
    }
  }
  return x11_clipboard::watch_x11_primary("", std::move(hooks));
}

}  // namespace orvane::clipboard
