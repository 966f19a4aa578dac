/*
 * Opens one clipboard service for the process on first use and hands the same shared pointer to
 * every later caller. On a Wayland session it tries data control first and wraps it in
 * FallbackClipboard, so X11 stands in while the compositor connection is gone. A compositor
 * without data control, or any other Wayland failure, leads to plain X11. The notice about missing
 * data control is kept in shared state under the same mutex as the service, so
 * clipboard_limitation_notice can read what the opening left.
 */
#include "platform/linux/system_clipboard/system_clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "clipboard/clipboard.h"
#include "diagnostics/debug_log.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "platform/linux/system_clipboard/fallback_clipboard.h"
#include "platform/linux/wayland_clipboard/wayland_clipboard.h"

namespace orvane {
namespace {

constexpr const char* kNoDataControlNotice =
    "This desktop does not let applications watch the clipboard; copies made in Wayland applications are seen "
    "only when the desktop hands them to X11 applications, which it usually does while an X11 window has the "
    "keyboard focus.";

struct SystemClipboard {
  std::mutex mutex;
  std::shared_ptr<clipboard::Clipboard> service;
  // Set only when the compositor offers no data control; otherwise it stays empty.
  std::optional<std::string> notice;
};

// One service for the whole process, never torn down: its thread may sit in
// a call to a frozen display server, and joining it at exit would hang.
SystemClipboard& system_clipboard() {
  // Allocated and never deleted, so no destructor runs at exit.
  static auto* shared = new SystemClipboard;
  return *shared;
}

void tell(const std::string& message) {
  std::fprintf(stderr, "orvane: %s\n", message.c_str());
  diagnostics::debug_log(message);
}

void tell_clipboard(const std::string& message) { tell("clipboard: " + message); }

// A data-control compositor gets the native service; anything else, X11
// (through XWayland on a Wayland desktop).
Result<std::shared_ptr<clipboard::Clipboard>> open_service(std::optional<std::string>& notice) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    auto native = wayland_clipboard::open_wayland_clipboard({.report = tell_clipboard});
    if (native) {
      diagnostics::debug_log("clipboard: Wayland data control");
      std::shared_ptr<wayland_clipboard::WaylandClipboardService> service = std::move(*native);
      // The lambda keeps its own reference to the service, so the check stays valid for as long as
      // the FallbackClipboard lives.
      auto connected = [service] { return service->connected(); };
      return std::make_shared<FallbackClipboard>(
          service, connected, [] { return x11_clipboard::open_x11_clipboard(); }, tell_clipboard);
    }
    // Only this failure sets the notice; other failures are just reported. Both cases end in X11.
    if (native.error().kind == wayland_clipboard::ConnectFailure::NoDataControl) {
      notice = kNoDataControlNotice;
      tell(std::string("clipboard: ") + kNoDataControlNotice);
    } else {
      tell("clipboard: " + native.error().message + "; using X11");
    }
  }
  return x11_clipboard::open_x11_clipboard();
}

}  // namespace

namespace clipboard {

Result<std::shared_ptr<Clipboard>> open_system_clipboard() {
  auto& shared = system_clipboard();
  std::lock_guard lock(shared.mutex);
  // A failed open leaves service null, so the next call tries again.
  if (shared.service) return shared.service;
  auto opened = open_service(shared.notice);
  if (!opened) return std::unexpected(opened.error());
  shared.service = std::move(*opened);
  return shared.service;
}

}  // namespace clipboard

namespace platform {

std::optional<std::string> clipboard_limitation_notice() {
  (void)clipboard::open_system_clipboard();
  auto& shared = system_clipboard();
  std::lock_guard lock(shared.mutex);
  return shared.notice;
}

}  // namespace platform
}  // namespace orvane
