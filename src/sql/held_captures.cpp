/*
 * Keeps announced capture contents by hash in an oldest-first deque under one mutex. A running
 * byte total is adjusted on each insertion, eviction and release so that it equals the sum of the
 * held sizes.
 */
#include "sql/held_captures.h"

#include <algorithm>

namespace orvane::sql {

void HeldCaptures::hold(std::string hash, std::shared_ptr<const std::string> content) {
  if (!content) return;
  std::lock_guard lock(mutex_);
  // The same content announced again replaces its older entry.
  if (auto found = std::ranges::find(entries_, hash, &Entry::hash); found != entries_.end()) {
    bytes_ -= found->content->size();
    entries_.erase(found);
  }
  bytes_ += content->size();
  entries_.push_back({std::move(hash), std::move(content)});
  // Evicts from the front until both limits hold, but keeps the newest entry, so one content
  // larger than kMaxBytes is still held.
  while (entries_.size() > 1 && (entries_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
    bytes_ -= entries_.front().content->size();
    entries_.pop_front();
  }
}

std::shared_ptr<const std::string> HeldCaptures::find(std::string_view hash) {
  std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(entries_, hash, &Entry::hash);
  return found == entries_.end() ? nullptr : found->content;
}

void HeldCaptures::release(std::string_view hash) {
  std::lock_guard lock(mutex_);
  if (auto found = std::ranges::find(entries_, hash, &Entry::hash); found != entries_.end()) {
    bytes_ -= found->content->size();
    entries_.erase(found);
  }
}

}  // namespace orvane::sql
