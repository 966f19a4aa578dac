// The clipboard monitor: the thread that announces each new clipboard
// content to the page as a `clipboard-changed` event.
#pragma once

#include <chrono>
#include <functional>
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
// `before_announcing`, when given, sees each payload just before it is emitted
// (the SQL bridge holds the content, so the page need not send it back).
using AnnounceHook = std::function<void(const shell::Json& payload)>;
Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard,
                               AnnounceHook before_announcing = nullptr);

}  // namespace orvane::clipboard
