// The clipboard's change serial: a number that moves whenever the content may
// have changed (a new owner, ours included), and a wait for it to move.
// Written by the service thread, read and waited on by any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace orvane::clipboard_core {

class ChangeSerial {
 public:
  uint64_t load() const { return serial_.load(); }

  // Moves the serial on and wakes every waiter; answers the new value.
  uint64_t bump() {
    uint64_t now;
    {
      std::lock_guard lock(mutex_);
      now = serial_.fetch_add(1) + 1;
    }
    changed_.notify_all();
    return now;
  }

  // Blocks until the serial moves or `at_most` has passed.
  void wait_for_change(std::chrono::milliseconds at_most) { wait_for_change(at_most, {}); }

  // The same, and returns as soon as `stop` is requested.
  void wait_for_change(std::chrono::milliseconds at_most, const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    const uint64_t start = serial_.load();
    changed_.wait_for(lock, stop, at_most, [&] { return serial_.load() != start; });
  }

 private:
  std::atomic<uint64_t> serial_{0};
  std::mutex mutex_;
  std::condition_variable_any changed_;
};

}  // namespace orvane::clipboard_core
