// The clipboard monitor: the thread that announces each new clipboard
// content to the page as a `clipboard-changed` event.
#pragma once

#include <chrono>
#include <memory>

#include "clipboard/clipboard.h"
#include "shell/app.h"
#include "shell/result.h"

namespace orvane::clipboard {

// The longest wait between two polls. A change of clipboard owner wakes the
// monitor sooner.
inline constexpr std::chrono::milliseconds kPollInterval{500};

// Starts the one monitor thread, detached, for the life of the process; it
// waits first and polls afterwards. Fails only when the thread cannot be
// started. Every failure inside the thread is silent and costs one poll.
Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard);

}  // namespace orvane::clipboard
