/*
 * Supplies the panel's millisecond clock, which tests can replace, and the grace-period test; both
 * overloads of within_show_grace saturate elapsed time at zero.
 */
#include "panel/panel_clock.h"

#include <chrono>
#include <functional>

#include "panel/test_support.h"

namespace orvane::panel {

namespace {

std::function<uint64_t()>& clock_override() {
  static std::function<uint64_t()> clock;
  return clock;
}

}  // namespace

uint64_t now_unix_ms() {
  if (const auto& clock = clock_override()) return clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

uint64_t elapsed_since_ms(uint64_t since) {
  const uint64_t now = now_unix_ms();
  return now > since ? now - since : 0;
}

bool within_show_grace(uint64_t shown_at, uint64_t now) {
  const uint64_t elapsed = now > shown_at ? now - shown_at : 0;
  // Example: shown at 1000, now 1050 gives 50 < 100, so true; now 1100 gives 100, so false; a
  // clock behind the show time counts as 0 elapsed, so true.
  return shown_at != 0 && elapsed < SHOW_GRACE_MS;
}

bool within_show_grace(uint64_t shown_at) { return within_show_grace(shown_at, now_unix_ms()); }

namespace test_support {

void set_clock(std::function<uint64_t()> clock) { clock_override() = std::move(clock); }

}  // namespace test_support

}  // namespace orvane::panel
