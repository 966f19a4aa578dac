#include <mutex>

#include "clipboard/clipboard.h"
#include "platform/linux/clipboard/x11_clipboard.h"

namespace orvane::clipboard {

Result<std::shared_ptr<Clipboard>> open_system_clipboard() {
  // One service for the whole process, never torn down: its thread may sit
  // in a call to a frozen X server, and joining it at exit would hang.
  static auto* mutex = new std::mutex;
  static auto* shared = new std::shared_ptr<Clipboard>;
  std::lock_guard lock(*mutex);
  if (*shared) return *shared;
  auto opened = x11_clipboard::open_x11_clipboard();
  if (!opened) return std::unexpected(opened.error());
  *shared = std::move(*opened);
  return *shared;
}

}  // namespace orvane::clipboard
