/*
 * Encodes stamps and moves the hybrid clock. encode writes the wall time as 16 hex digits, the
 * counter as 8, then the device id; decode reads these back. tick and observe both keep (wall,
 * counter) strictly ahead of the clock's previous value.
 */
#include "sync/clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include <fmt/format.h>

namespace orvane::sync {
namespace {

template <class Number>
std::optional<Number> parse_hex(std::string_view text) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole field must parse, so a non-hex character anywhere in it rejects the stamp.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string Stamp::encode() const { return fmt::format("{:016x}{:08x}{}", wall_ms, counter, device); }

std::optional<Stamp> Stamp::decode(std::string_view text) {
  // Exactly 24 characters decode with an empty device, which is how the saved clock is stored.
  if (text.size() < 24) return std::nullopt;
  auto wall = parse_hex<uint64_t>(text.substr(0, 16));
  auto counter = parse_hex<uint32_t>(text.substr(16, 8));
  if (!wall || !counter) return std::nullopt;
  return Stamp{*wall, *counter, std::string(text.substr(24))};
}

Stamp HybridClock::tick(uint64_t now_ms, const std::string& device) {
  // Examples: at (1000, 3), now 999 gives (1000, 4), since time that goes backwards does not move
  // the wall; now 1005 gives (1005, 0).
  if (now_ms > wall_ms_) {
    wall_ms_ = now_ms;
    counter_ = 0;
  } else {
    ++counter_;
  }
  return Stamp{wall_ms_, counter_, device};
}

void HybridClock::observe(const Stamp& seen, uint64_t now_ms) {
  // Examples: at (1000, 2) seeing (1000, 5) with now 990 gives (1000, 6). Seeing (1200, 1) with
  // now 1100 gives (1200, 2). With now 1300, ahead of both, it gives (1300, 0).
  const uint64_t wall = std::max({wall_ms_, seen.wall_ms, now_ms});
  if (wall == wall_ms_ && wall == seen.wall_ms) {
    counter_ = std::max(counter_, seen.counter) + 1;
  } else if (wall == wall_ms_) {
    ++counter_;
  } else if (wall == seen.wall_ms) {
    counter_ = seen.counter + 1;
  } else {
    counter_ = 0;
  }
  wall_ms_ = wall;
}

uint64_t physical_now_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace orvane::sync
