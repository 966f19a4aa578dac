// The clipboard monitor: the thread that announces each new clipboard
// content to the page as a `clipboard-changed` event.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clipboard/clipboard.h"
#include "clipboard/payload.h"
#include "shell/app.h"
#include "shell/result.h"

namespace orvane::clipboard {

// The longest wait between two polls. A change of clipboard owner wakes the
// monitor sooner.
inline constexpr std::chrono::milliseconds kPollInterval{500};

// How the monitor gets hold of the clipboard; asked again at every poll
// until it succeeds, so a clipboard that is not there at start (no display
// yet) is picked up once it is.
using ClipboardOpener = std::function<Result<std::shared_ptr<Clipboard>>()>;

// Where the monitor tells what the user should know: the clipboard being
// unavailable, content refused. Called on the monitor thread.
using MonitorReport = std::function<void(const std::string&)>;

// Sees each capture just before it is announced, on the monitor thread (the
// SQL bridge holds the content, so the page need not send it back).
using AnnounceHook = std::function<void(const Capture& capture)>;

// Starts the one monitor thread, detached, for the life of the process; it
// waits first and polls afterwards. Fails only when the thread cannot be
// started.
Status start_clipboard_monitor(shell::AppHandle app, ClipboardOpener open, MonitorReport report = {},
                               AnnounceHook before_announcing = nullptr);

// The same with a clipboard that is open already.
Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard,
                               AnnounceHook before_announcing = nullptr);

}  // namespace orvane::clipboard
