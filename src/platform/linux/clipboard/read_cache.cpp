/*
 * Keeps one snapshot of reads tied to a change serial. Lookups and stores pick a field through a
 * member pointer, and a lookup returns an entry only for the same serial and before it expires.
 */
#include "platform/linux/clipboard/read_cache.h"

namespace orvane::x11_clipboard {

template <class T>
std::optional<ReadResult<T>> ReadCache::lookup(uint64_t serial, std::optional<Entry<T>> Snapshot::*slot) const {
  // A different serial means the clipboard has changed since the snapshot, so nothing is returned.
  if (!snapshot_ || snapshot_->serial != serial) return std::nullopt;
  const auto& entry = (*snapshot_).*slot;
  if (!entry || Clock::now() >= entry->expires) return std::nullopt;
  return entry->value;
}

template <class T>
void ReadCache::store(uint64_t serial, uint64_t current, std::optional<Entry<T>> Snapshot::*slot, ReadResult<T> value) {
  if (serial != current) return;
  // Successes and most failures stay until the serial changes.
  auto expires = Clock::time_point::max();
  if (!value) {
    switch (value.error().kind) {
      case ReadError::Kind::ConnectionLost:
      case ReadError::Kind::Aborted: return;  // the next connection, or the next read, may well get it
      // A timeout stored at time t misses from t+5 s on, so the owner is asked again then.
      case ReadError::Kind::TimedOut: expires = Clock::now() + kRetryAfterTimeout; break;
      default: break;
    }
  }
  // The first store for a new serial replaces the whole snapshot, dropping every entry of the old
  // one.
  if (!snapshot_ || snapshot_->serial != serial) snapshot_ = Snapshot{serial, {}, {}, {}, {}};
  (*snapshot_).*slot = Entry<T>{std::move(value), expires};
}

std::optional<ReadResult<TargetList>> ReadCache::targets(uint64_t serial) const {
  return lookup(serial, &Snapshot::targets);
}
std::optional<ReadResult<ReadCache::Text>> ReadCache::text(uint64_t serial) const {
  return lookup(serial, &Snapshot::text);
}
std::optional<ReadResult<ReadCache::Image>> ReadCache::image(uint64_t serial) const {
  return lookup(serial, &Snapshot::image);
}
std::optional<ReadResult<bool>> ReadCache::secret(uint64_t serial) const { return lookup(serial, &Snapshot::secret); }

void ReadCache::store_targets(uint64_t serial, uint64_t current, ReadResult<TargetList> value) {
  store(serial, current, &Snapshot::targets, std::move(value));
}
void ReadCache::store_text(uint64_t serial, uint64_t current, ReadResult<Text> value) {
  store(serial, current, &Snapshot::text, std::move(value));
}
void ReadCache::store_image(uint64_t serial, uint64_t current, ReadResult<Image> value) {
  store(serial, current, &Snapshot::image, std::move(value));
}
void ReadCache::store_secret(uint64_t serial, uint64_t current, ReadResult<bool> value) {
  store(serial, current, &Snapshot::secret, std::move(value));
}

void ReadCache::clear() { snapshot_.reset(); }

}  // namespace orvane::x11_clipboard
