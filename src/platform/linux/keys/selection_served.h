// Tells the paste when its target has taken the pasted content: the paste
// key only asks the target to fetch the selection, and keys typed after the
// choice must reach it after that content. Whoever answers a request for a
// selection we own (the clipboard service's thread for CLIPBOARD, the main
// loop for PRIMARY) counts it here. Header only, so the clipboard service
// needs no new library for its one call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvane::x11_keys {

namespace served_detail {
inline std::mutex mutex;
inline std::condition_variable changed;
inline uint64_t count = 0;  // guarded by mutex
}  // namespace served_detail

// A request for a selection we own was answered; `content` is false for
// TARGETS, which a requestor asks before the content. Any thread.
inline void note_selection_served(bool content) {
  if (!content) return;
  {
    const std::lock_guard lock(served_detail::mutex);
    ++served_detail::count;
  }
  served_detail::changed.notify_all();
}

// How many content requests have been answered so far.
inline uint64_t selection_served_count() {
  const std::lock_guard lock(served_detail::mutex);
  return served_detail::count;
}

// Waits until a content request has been answered after `count` was read,
// or `at_most` has passed. True when one was.
inline bool wait_selection_served_after(uint64_t count, std::chrono::milliseconds at_most) {
  std::unique_lock lock(served_detail::mutex);
  return served_detail::changed.wait_for(lock, at_most, [&] { return served_detail::count > count; });
}

}  // namespace orvane::x11_keys
