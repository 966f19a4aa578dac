// "Also keep selected text": the primary selection watched while the
// setting is on (not at all while it is off, so selecting text costs
// nothing then), each settled selection announced as a capture.
#pragma once

#include <memory>
#include <mutex>

#include "clipboard/capture_flags.h"
#include "clipboard/selection_capture.h"
#include "clipboard/selection_watch.h"
#include "shell/app.h"

namespace orvane::app {

class SelectionKeeping {
 public:
  explicit SelectionKeeping(clipboard::CaptureFlagsHandle flags) : flags_(std::move(flags)) {}

  // Starts or stops the watch to match `on`. Any thread. An error when the
  // watch cannot start (no X display, no XFixes); it is reported too.
  Status apply(const shell::AppHandle& app, bool on);

 private:
  struct Shared {
    std::mutex mutex;
    clipboard::SelectionCapture capture;  // guarded by mutex
  };

  clipboard::CaptureFlagsHandle flags_;
  std::mutex mutex_;
  std::unique_ptr<clipboard::SelectionWatch> watch_;  // guarded by mutex_
};

}  // namespace orvane::app
