// What a clipboard service last read, valid while the change serial stays the
// value it had when the reads began. A screenshot left on the clipboard is
// then fetched and decoded once, not at every poll. Failures are kept too,
// each kind for as long as it means something: a refusal until the owner
// changes, a timeout for kRetryAfterTimeout (then the owner is asked again),
// a lost connection or a read cut short not at all. Used by the service
// thread only. `Targets` is what the transport learns of the offered types
// (X11 asks the owner for them; Wayland is told, and caches nothing there).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/clipboard_core/clock.h"
#include "platform/linux/clipboard_core/read_error.h"
#include "shell/geometry.h"

namespace orvane::clipboard_core {

// A silent owner is asked again after this long rather than at every poll.
inline constexpr std::chrono::seconds kRetryAfterTimeout{5};

template <class Targets>
class ReadCache {
 public:
  using Text = std::shared_ptr<const std::string>;
  using Image = std::shared_ptr<const shell::RgbaImage>;

  std::optional<ReadResult<Targets>> targets(uint64_t serial) const { return lookup(serial, &Snapshot::targets); }
  std::optional<ReadResult<Text>> text(uint64_t serial) const { return lookup(serial, &Snapshot::text); }
  std::optional<ReadResult<Image>> image(uint64_t serial) const { return lookup(serial, &Snapshot::image); }
  std::optional<ReadResult<bool>> secret(uint64_t serial) const { return lookup(serial, &Snapshot::secret); }

  // Each store is dropped when `current` has moved past `serial`: the read
  // may then describe an owner that is already gone.
  void store_targets(uint64_t serial, uint64_t current, ReadResult<Targets> value) {
    store(serial, current, &Snapshot::targets, std::move(value));
  }
  void store_text(uint64_t serial, uint64_t current, ReadResult<Text> value) {
    store(serial, current, &Snapshot::text, std::move(value));
  }
  void store_image(uint64_t serial, uint64_t current, ReadResult<Image> value) {
    store(serial, current, &Snapshot::image, std::move(value));
  }
  void store_secret(uint64_t serial, uint64_t current, ReadResult<bool> value) {
    store(serial, current, &Snapshot::secret, std::move(value));
  }

  // Frees what is held (perhaps a large image) as soon as it is stale.
  void clear() { snapshot_.reset(); }
  // Frees a text or image already handed out: held on, it would double the
  // memory a large content costs while the capture works on its copy.
  void forget_text() {
    if (snapshot_) snapshot_->text.reset();
  }
  void forget_image() {
    if (snapshot_) snapshot_->image.reset();
  }

 private:
  template <class T>
  struct Entry {
    ReadResult<T> value;
    Clock::time_point expires;
  };
  struct Snapshot {
    uint64_t serial = 0;
    std::optional<Entry<Targets>> targets;
    std::optional<Entry<Text>> text;
    std::optional<Entry<Image>> image;
    std::optional<Entry<bool>> secret;
  };

  template <class T>
  std::optional<ReadResult<T>> lookup(uint64_t serial, std::optional<Entry<T>> Snapshot::*slot) const {
    if (!snapshot_ || snapshot_->serial != serial) return std::nullopt;
    const auto& entry = (*snapshot_).*slot;
    if (!entry || Clock::now() >= entry->expires) return std::nullopt;
    return entry->value;
  }

  template <class T>
  void store(uint64_t serial, uint64_t current, std::optional<Entry<T>> Snapshot::*slot, ReadResult<T> value) {
    if (serial != current) return;
    auto expires = Clock::time_point::max();
    if (!value) {
      switch (value.error().kind) {
        case ReadError::Kind::ConnectionLost:
        case ReadError::Kind::Aborted: return;  // the next connection, or the next read, may well get it
        case ReadError::Kind::TimedOut: expires = Clock::now() + kRetryAfterTimeout; break;
        default: break;
      }
    }
    if (!snapshot_ || snapshot_->serial != serial) snapshot_ = Snapshot{serial, {}, {}, {}, {}};
    (*snapshot_).*slot = Entry<T>{std::move(value), expires};
  }

  std::optional<Snapshot> snapshot_;
};

}  // namespace orvane::clipboard_core
