// The clock the panel reads, and the grace period after a show.
#pragma once

#include <cstdint>

namespace orvane::panel {

// A focus loss or an outside press this soon after a show is ignored: the
// click that showed the panel must not also hide it.
inline constexpr uint64_t SHOW_GRACE_MS = 100;

// Wall clock in whole milliseconds since the epoch; 0 before the epoch.
uint64_t now_unix_ms();
// now_unix_ms() - since, saturating at 0.
uint64_t elapsed_since_ms(uint64_t since);
// True while a show at `shown_at` (0: never shown) is still within the grace
// period at `now` (milliseconds since the epoch; elapsed time saturates at 0).
bool within_show_grace(uint64_t shown_at, uint64_t now);
bool within_show_grace(uint64_t shown_at);

}  // namespace orvane::panel
