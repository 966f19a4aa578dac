// The two flags that keep the clipboard monitor away from the clipboard: the
// user's pause, and our own write in progress. One object per process, owned
// by app::ProcessState and shared with those who raise or read them.
#pragma once

#include <atomic>
#include <memory>

#include "clipboard/ignored_apps.h"

namespace orvane::clipboard {

struct CaptureFlags {
  // True while capture is paused. Set from the stored `capture_paused`
  // setting at start and by whoever pauses or resumes; the monitor reads it
  // once per poll, before it touches the clipboard.
  std::atomic<bool> paused{false};
  // True while the program itself is writing the clipboard (and for a
  // moment after). Every access is sequentially consistent (the default),
  // which is all the synchronisation the monitor and the copy commands share.
  std::atomic<bool> self_write{false};
  // "Never keep copies from": asked about the owner before any content is
  // read. Restored from the `ignored_apps` setting at start.
  IgnoredApps ignored_apps;
  // "Also keep selected text": the primary selection is captured too.
  std::atomic<bool> keep_selected_text{false};
};

// Shared, as a copy's reset outlives the command that raised the flag.
using CaptureFlagsHandle = std::shared_ptr<CaptureFlags>;

}  // namespace orvane::clipboard
