// The system clipboard on X11: a service with a thread and an X connection of
// its own that reads and owns the CLIPBOARD selection. Callers on any thread
// hand it requests and wait for the answer.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "clipboard/clipboard.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

struct X11ClipboardOptions {
  // Empty: the display named by $DISPLAY.
  std::string display_name;
  // A read gives up when the owner makes no progress for this long, so a
  // client that never answers cannot hold up the polls after it.
  std::chrono::milliseconds stall_timeout{1500};
};

// A service of its own (the application uses open_system_clipboard(), which
// shares one); an error when the display cannot be opened.
Result<std::shared_ptr<clipboard::Clipboard>> open_x11_clipboard(const X11ClipboardOptions& options = {});

}  // namespace orvane::x11_clipboard
