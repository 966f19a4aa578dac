// The primary selection is watched on the X display: on X11 itself, and on
// Wayland through XWayland, which hands the compositor's primary selection
// to X clients where the compositor offers one.
#include "clipboard/selection_watch.h"
#include "platform/linux/clipboard/primary_watcher.h"

namespace orvane::clipboard {

Result<std::unique_ptr<SelectionWatch>> watch_primary_selection(SelectionWatchHooks hooks) {
  return x11_clipboard::watch_x11_primary("", std::move(hooks));
}

}  // namespace orvane::clipboard
