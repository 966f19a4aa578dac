// The system clipboard on X11: a service with a thread and an X connection of
// its own that reads and owns the CLIPBOARD selection. Callers on any thread
// hand it requests and wait for the answer. DESIGN.md beside this file says
// why it is built this way.
//
// Behaviour worth knowing:
// - get_text() and get_image() are answered from a cache while
//   change_serial() stays the same; a poll that sees the serial unchanged
//   may skip them altogether (the image is copied at every call).
// - Reading what we own ourselves never goes through the X server.
// - An owner that does not answer makes the read fail after stall_timeout;
//   the failure is remembered for a few seconds, then asked again.
// - A lost X connection is opened again, at once in the background and on
//   the next request; what we owned is gone with it.
// - A read is cut short at once by a new owner or by one of our writes, so
//   a write never waits behind a slow owner.
// - When the owner quits and leaves the clipboard empty, the content given
//   to keep_when_owner_quits() is put back on it within a few milliseconds.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "clipboard/clipboard.h"
#include "platform/linux/clipboard_core/read_limits.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

struct X11ClipboardOptions {
  // Empty: the display named by $DISPLAY.
  std::string display_name;
  // A read gives up when the owner makes no progress for this long, so a
  // client that never answers cannot hold up the polls after it.
  std::chrono::milliseconds stall_timeout = clipboard_core::kStallTimeout;
  // No read takes longer than this, however steadily the owner sends: one
  // that trickles a few bytes a second would otherwise hold the service for
  // as long as it likes.
  std::chrono::milliseconds read_deadline = clipboard_core::kReadDeadline;
  // False: owner changes are not watched, as on a server without XFixes.
  // For tests: Xvfb started without XFixes aborts when a client disconnects.
  bool use_xfixes = true;
};

// A service of its own (the application uses open_system_clipboard(), which
// shares one); an error when the display cannot be opened.
Result<std::shared_ptr<clipboard::Clipboard>> open_x11_clipboard(const X11ClipboardOptions& options = {});

}  // namespace orvane::x11_clipboard
