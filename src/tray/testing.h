// Hooks for unit tests only. APP_HANDLE is set once per process and the clock
// is the wall clock; tests of the flag logic need both under control.
// Single-threaded use only: nothing else may touch the panel state meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace orvane::tray::testing {

// Back to the initial state: flags cleared, APP_HANDLE empty.
void reset_panel_state();

// Replaces now_unix_ms() with `clock`; an empty function restores the wall
// clock.
void set_clock(std::function<uint64_t()> clock);

}  // namespace orvane::tray::testing
