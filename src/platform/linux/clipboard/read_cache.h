// What the service last read from the clipboard, valid while the change
// serial stays the value it had when the reads began. A screenshot left on
// the clipboard is then fetched and decoded once, not at every poll. Used by
// the service thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/clipboard/content_reads.h"
#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/read_error.h"
#include "shell/geometry.h"

namespace orvane::x11_clipboard {

class ReadCache {
 public:
  // A silent owner is asked again after this long rather than at every poll.
  static constexpr std::chrono::seconds kRetryAfterTimeout{5};

  using Text = std::shared_ptr<const std::string>;
  using Image = std::shared_ptr<const shell::RgbaImage>;

  std::optional<ReadResult<TargetList>> targets(uint64_t serial) const;
  std::optional<ReadResult<Text>> text(uint64_t serial) const;
  std::optional<ReadResult<Image>> image(uint64_t serial) const;
  std::optional<ReadResult<bool>> secret(uint64_t serial) const;

  // Each store is dropped when `current` has moved past `serial`: the read
  // may then describe an owner that is already gone.
  void store_targets(uint64_t serial, uint64_t current, ReadResult<TargetList> value);
  void store_text(uint64_t serial, uint64_t current, ReadResult<Text> value);
  void store_image(uint64_t serial, uint64_t current, ReadResult<Image> value);
  void store_secret(uint64_t serial, uint64_t current, ReadResult<bool> value);

  // Frees what is held (perhaps a large image) as soon as it is stale.
  void clear();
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
    std::optional<Entry<TargetList>> targets;
    std::optional<Entry<Text>> text;
    std::optional<Entry<Image>> image;
    std::optional<Entry<bool>> secret;
  };

  template <class T>
  std::optional<ReadResult<T>> lookup(uint64_t serial, std::optional<Entry<T>> Snapshot::*slot) const;
  template <class T>
  void store(uint64_t serial, uint64_t current, std::optional<Entry<T>> Snapshot::*slot, ReadResult<T> value);

  std::optional<Snapshot> snapshot_;
};

}  // namespace orvane::x11_clipboard
