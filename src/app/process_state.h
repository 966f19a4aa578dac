// The process's own state, in one object built by run() and handed to
// whoever needs a part of it (the command dispatcher, the desktop settings
// and the tray menu, the copy commands, the clipboard monitor), in place of
// globals that any thread could reach. Which thread owns what is written
// down in src/clipboard/THREADS.md.
#pragma once

#include <memory>
#include <mutex>

#include "clipboard/capture_flags.h"
#include "clipboard/monitor.h"
#include "desktop/desktop_state.h"

namespace orvane::app {

class ProcessState {
 public:
  ProcessState()
      : capture_(std::make_shared<clipboard::CaptureFlags>()),
        desktop_(std::make_shared<desktop::DesktopState>(capture_)) {}
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  // The pause and the self-write flag: raised by the desktop settings and
  // the copy commands, read by the clipboard monitor.
  const clipboard::CaptureFlagsHandle& capture() const { return capture_; }
  // The desktop settings as applied (the pause among them).
  const desktop::DesktopStateHandle& desktop() const { return desktop_; }

  // Keeps the running clipboard monitor, so that it can be stopped.
  void keep_monitor(std::shared_ptr<clipboard::ClipboardMonitor> monitor);
  // Stops the threads kept here and waits for them. Not done on the way
  // out: the clipboard service may sit in a call to a frozen server, and
  // the monitor waiting on it would hold the exit; the process's end stops
  // them as well.
  void stop_threads();

 private:
  const clipboard::CaptureFlagsHandle capture_;
  const desktop::DesktopStateHandle desktop_;
  std::mutex threads_mutex_;
  std::shared_ptr<clipboard::ClipboardMonitor> monitor_;  // guarded by threads_mutex_
};

using ProcessStateHandle = std::shared_ptr<ProcessState>;

}  // namespace orvane::app
