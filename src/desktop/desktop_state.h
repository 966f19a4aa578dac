// What the desktop settings hold in the running process: the pause (in the
// clipboard's capture flags, where the monitor reads it) and start at login
// as last applied. One per process, owned by app::ProcessState.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "clipboard/capture_flags.h"

namespace orvane::desktop {

struct DesktopState {
  explicit DesktopState(clipboard::CaptureFlagsHandle flags) : capture(std::move(flags)) {}

  bool paused() const { return capture->paused.load(); }

  const clipboard::CaptureFlagsHandle capture;
  // The start-at-login setting as last applied (the tray's check mark).
  std::atomic<bool> launch_at_login{false};
  // One change at a time, so the stored value, the process and what the
  // tray and the page are told never disagree.
  std::mutex change_mutex;
};

// Shared with the tray menu's handler, which the shell keeps.
using DesktopStateHandle = std::shared_ptr<DesktopState>;

}  // namespace orvane::desktop
