/*
 * Keeps one flag under a mutex: ring() sets it and wakes waiters, wait() blocks until it is set or
 * time runs out, then clears it.
 */
#include "image_text/new_images_bell.h"

namespace orvane::image_text {

void NewImagesBell::ring() {
  {
    std::lock_guard lock(mutex_);
    rung_ = true;
  }
  rung_changed_.notify_all();
}

bool NewImagesBell::wait(std::chrono::milliseconds at_most) {
  std::unique_lock lock(mutex_);
  const bool rung = rung_changed_.wait_for(lock, at_most, [this] { return rung_; });
  rung_ = false;
  return rung;
}

}  // namespace orvane::image_text
