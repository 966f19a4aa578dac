// The primary selection on X11, watched for "Also keep selected text": a
// thread and a connection of its own, woken by XFixes when the selection
// gets a new owner, reading the text once the selection has settled.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "clipboard/selection_watch.h"
#include "platform/linux/clipboard_core/read_limits.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

// A selection being dragged changes owner many times a second; it is read
// once no change came for this long.
inline constexpr std::chrono::milliseconds kSelectionSettle = clipboard_core::kSelectionSettle;

// An error without XFixes: the selection could then only be polled, and a
// drag would be read mid-way again and again.
Result<std::unique_ptr<clipboard::SelectionWatch>> watch_x11_primary(const std::string& display_name,
                                                                     clipboard::SelectionWatchHooks hooks);

}  // namespace orvane::x11_clipboard
