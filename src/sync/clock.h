// A hybrid logical clock: wall-clock milliseconds with a counter for events
// in the same millisecond, never going backwards and always ahead of every
// stamp this device has seen. Stamps from all devices order every operation
// the same way everywhere: by (wall, counter, device id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::sync {

struct Stamp {
  uint64_t wall_ms = 0;
  uint32_t counter = 0;
  std::string device;

  auto operator<=>(const Stamp&) const = default;
  bool operator==(const Stamp&) const = default;

  // A text whose byte order is the stamps' order (fixed-width hexadecimal,
  // then the device id), so SQLite compares stamps with plain `>`.
  std::string encode() const;
  static std::optional<Stamp> decode(std::string_view text);
};

class HybridClock {
 public:
  HybridClock() = default;
  HybridClock(uint64_t wall_ms, uint32_t counter) : wall_ms_(wall_ms), counter_(counter) {}

  // The stamp of a local event at physical time `now_ms`.
  Stamp tick(uint64_t now_ms, const std::string& device);
  // Moves ahead of a stamp received from another device.
  void observe(const Stamp& seen, uint64_t now_ms);

  uint64_t wall_ms() const { return wall_ms_; }
  uint32_t counter() const { return counter_; }

 private:
  uint64_t wall_ms_ = 0;
  uint32_t counter_ = 0;
};

uint64_t physical_now_ms();

}  // namespace orvane::sync
