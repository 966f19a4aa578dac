// The user's pause of capturing: while it holds, the monitor leaves the
// clipboard alone.
#pragma once

#include <atomic>

namespace orvane::clipboard {

// True while capture is paused. Set from the stored `capture_paused` setting
// at start and by whoever pauses or resumes; the monitor reads it once per
// poll, before it touches the clipboard.
inline std::atomic<bool> CAPTURE_PAUSED{false};

}  // namespace orvane::clipboard
