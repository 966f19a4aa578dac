// The clipboard monitor: the thread that announces each new clipboard
// content to the page as a `clipboard-changed` event.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clipboard/capture_flags.h"
#include "clipboard/clipboard.h"
#include "clipboard/payload.h"
#include "shell/app.h"
#include "shell/result.h"

namespace orvane::clipboard {

// The longest wait between two polls where the clipboard does not report its
// changes, or while a read that failed waits to be made again. A change of
// clipboard owner wakes the monitor sooner.
inline constexpr std::chrono::milliseconds kPollInterval{500};
// Where the clipboard reports its changes and every read has settled, the
// monitor sleeps until a change (or its stop) wakes it; this is only the
// longest single wait.
inline constexpr std::chrono::milliseconds kIdleWait{std::chrono::hours(1)};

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

// The running monitor. Dropping the handle leaves the thread running for the
// life of the process; stop() ends it.
class ClipboardMonitor {
 public:
  virtual ~ClipboardMonitor() = default;
  // Ends the thread and waits for it: a poll in progress is finished first,
  // a wait ends at once. Safe to call more than once and from any thread but
  // the monitor's own.
  virtual void stop() = 0;
};

// Starts the monitor thread; it waits first and polls afterwards. Fails only
// when the thread cannot be started. `decisions` hears one line per change
// decided (read, skipped as secret, skipped while paused): for the debug
// log, where tests wait for them. `flags` are the process's pause and
// self-write flags (none given: flags of its own, never raised).
Result<std::shared_ptr<ClipboardMonitor>> start_clipboard_monitor(shell::AppHandle app, ClipboardOpener open,
                                                                  MonitorReport report = {},
                                                                  AnnounceHook before_announcing = nullptr,
                                                                  MonitorReport decisions = {},
                                                                  std::shared_ptr<const CaptureFlags> flags = nullptr);

// The same with a clipboard that is open already.
Result<std::shared_ptr<ClipboardMonitor>> start_clipboard_monitor(shell::AppHandle app,
                                                                  std::shared_ptr<Clipboard> clipboard,
                                                                  AnnounceHook before_announcing = nullptr);

}  // namespace orvane::clipboard
