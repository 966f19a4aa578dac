// The system clipboard on a Wayland desktop whose compositor lets a
// clipboard manager watch and set the clipboard (ext-data-control-v1 or
// zwlr_data_control_manager_v1). A service with a thread and a compositor
// connection of its own, like the X11 one: callers on any thread hand it
// requests and wait for the answer.
//
// Behaviour worth knowing:
// - The rules it shares with the X11 service (the service thread, the read
//   cache, the change serial, secret hints, limits, image decoding, kept
//   content) live in clipboard_core; this file holds the transport.
// - Reads end when the owner stalls, at an overall deadline, and at once
//   when the selection changes or a write is waiting; a read cut short is
//   never handed out as content.
// - Putting content on the clipboard never waits behind a read.
// - When the owner of the content the monitor captured last goes away and
//   leaves the clipboard empty, we offer that content ourselves
//   (keep_when_owner_quits), so the clipboard survives the application it
//   came from.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clipboard/clipboard.h"
#include "platform/linux/clipboard_core/read_limits.h"
#include "platform/linux/wayland_clipboard/data_control_session.h"

namespace orvane::wayland_clipboard {

struct WaylandClipboardOptions {
  // Empty: the compositor named by $WAYLAND_DISPLAY.
  std::string display_name;
  // A read gives up when the owner sends nothing for this long (a timeout
  // is remembered for a few seconds, then the owner is asked again)...
  std::chrono::milliseconds stall_timeout = clipboard_core::kStallTimeout;
  // ...and after this long in all, however steadily the owner sends.
  std::chrono::milliseconds read_deadline = clipboard_core::kReadDeadline;
  // Where the service tells what the log should know: the compositor lost
  // and back, an owner too slow to answer. Called on the service thread.
  std::function<void(const std::string&)> report;
};

// The service, with what only it can tell.
class WaylandClipboardService : public clipboard::Clipboard {
 public:
  // False while the compositor connection is lost (it is tried again every
  // second).
  virtual bool connected() const = 0;
};

// An error with its kind when the compositor cannot be reached or does not
// offer data control (the caller then falls back to X11).
std::expected<std::shared_ptr<WaylandClipboardService>, ConnectError> open_wayland_clipboard(
    const WaylandClipboardOptions& options = {});

}  // namespace orvane::wayland_clipboard
