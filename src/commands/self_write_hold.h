// Keeps the clipboard monitor away while a copy command writes: raises the
// self-write flag when made, and when it goes out of scope (whatever the
// outcome) starts the reset that lowers it again kSelfWriteHold later.
#pragma once

#include <chrono>

#include "clipboard/capture_flags.h"

namespace orvane::commands {

// Long enough for our own write to settle on the clipboard before the
// monitor looks again.
inline constexpr std::chrono::milliseconds kSelfWriteHold{300};

class SelfWriteHold {
 public:
  explicit SelfWriteHold(clipboard::CaptureFlagsHandle flags);
  ~SelfWriteHold();
  SelfWriteHold(const SelfWriteHold&) = delete;
  SelfWriteHold& operator=(const SelfWriteHold&) = delete;

 private:
  clipboard::CaptureFlagsHandle flags_;
};

// Lowers the self-write flag after `delay` on a detached thread of its own,
// which shares the flags so they outlive it. The flag is a plain flag, not a
// count: the earliest reset to wake lowers it for every write in flight.
// Never throws; should no thread be available the flag is lowered at once
// rather than left raised, which would stop the monitor for good.
void lower_self_write_after(const clipboard::CaptureFlagsHandle& flags, std::chrono::milliseconds delay) noexcept;

}  // namespace orvane::commands
