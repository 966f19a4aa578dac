/*
 * Raises the shared self-write flag for the life of a hold and lowers it later on a detached timer
 * thread; a null handle makes both steps do nothing.
 */
#include "commands/self_write_hold.h"

#include <thread>
#include <utility>

namespace orvane::commands {

SelfWriteHold::SelfWriteHold(clipboard::CaptureFlagsHandle flags) : flags_(std::move(flags)) {
  if (flags_) flags_->self_write.store(true);
}

SelfWriteHold::~SelfWriteHold() {
  if (flags_) lower_self_write_after(flags_, kSelfWriteHold);
}

void lower_self_write_after(const clipboard::CaptureFlagsHandle& flags, std::chrono::milliseconds delay) noexcept {
  if (!flags) return;
  try {
    // The handle is captured by value, keeping the flags alive until the store.
    std::thread([flags, delay]() noexcept {
      std::this_thread::sleep_for(delay);
      flags->self_write.store(false);
    }).detach();
  } catch (...) {
    flags->self_write.store(false);
  }
}

}  // namespace orvane::commands
