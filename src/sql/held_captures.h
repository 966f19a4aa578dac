// Captured contents the core announced and the page has not stored yet.
//
// A capture's content reaches the page inside the clipboard-changed event,
// and the page's upsert would send it straight back to be bound: a 20 MB
// text or a screenshot's PNG crossing the bridge twice, as JSON each way.
// The core holds each announced content here, by its hash, until a statement
// binds it: the page then sends {"held_capture": hash} in place of the
// value, and the bridge binds the bytes it holds. A content no longer held
// (evicted, or the core restarted) is answered with kNotHeld, and the page
// sends the content itself.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::sql {

inline constexpr std::string_view kNotHeld = "capture is not held";

class HeldCaptures {
 public:
  // Bounds what is held when the page stores nothing (its process died, say):
  // the oldest go first, and the page then sends those contents itself.
  static constexpr size_t kMaxEntries = 64;
  static constexpr size_t kMaxBytes = size_t{256} << 20;

  void hold(std::string hash, std::shared_ptr<const std::string> content);
  std::shared_ptr<const std::string> find(std::string_view hash);
  // Once a statement that bound it has succeeded.
  void release(std::string_view hash);

 private:
  struct Entry {
    std::string hash;
    std::shared_ptr<const std::string> content;
  };
  std::mutex mutex_;
  std::deque<Entry> entries_;  // oldest first
  size_t bytes_ = 0;
};

}  // namespace orvane::sql
