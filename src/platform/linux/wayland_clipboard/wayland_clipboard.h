// The system clipboard on a Wayland desktop whose compositor lets a
// clipboard manager watch and set the clipboard (ext-data-control-v1 or
// zwlr_data_control_manager_v1). A service with a thread and a compositor
// connection of its own, like the X11 one: callers on any thread hand it
// requests and wait for the answer.
//
// Behaviour worth knowing:
// - Reads have an overall deadline, and a new selection ends a read at once.
// - Putting content on the clipboard never waits behind a read.
// - When the owner of the content we read last goes away and leaves the
//   clipboard empty, we offer that content ourselves (unless it was marked
//   secret), so the clipboard survives the application it came from.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "clipboard/clipboard.h"
#include "platform/linux/wayland_clipboard/data_control_session.h"

namespace orvane::wayland_clipboard {

struct WaylandClipboardOptions {
  // Empty: the compositor named by $WAYLAND_DISPLAY.
  std::string display_name;
  // How long reading one content may take in all, however steadily the
  // owner sends.
  std::chrono::milliseconds read_deadline{3000};
};

// An error with its kind when the compositor cannot be reached or does not
// offer data control (the caller then falls back to X11).
std::expected<std::shared_ptr<clipboard::Clipboard>, ConnectError> open_wayland_clipboard(
    const WaylandClipboardOptions& options = {});

}  // namespace orvane::wayland_clipboard
