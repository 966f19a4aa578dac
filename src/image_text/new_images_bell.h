// How the image-text reader learns that there may be something new to read:
// whoever writes to the history rings, and the idle reader sleeps until then
// instead of looking at the file every few seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane::image_text {

class NewImagesBell {
 public:
  // Any thread. A ring while nobody waits is kept for the next wait, so one
  // that comes during a read is not lost.
  void ring();

  // Until a ring (true) or `at_most` passes (false); takes the ring.
  bool wait(std::chrono::milliseconds at_most);

 private:
  std::mutex mutex_;
  std::condition_variable rung_changed_;
  bool rung_ = false;
};

}  // namespace orvane::image_text
