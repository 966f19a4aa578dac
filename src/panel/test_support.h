// Hooks for unit tests only. The application handle is set once per process
// and the clock is the wall clock; tests of the panel logic need both under
// control and need to start from a given state. Single-threaded use only:
// nothing else may touch the panel meanwhile.
#pragma once

#include <cstdint>
#include <functional>

namespace orvane::panel::test_support {

struct PanelProbe {
  // Back to the initial state: hidden, no show time, pointer outside, no
  // application handle.
  static void reset();
  // Puts the flags in a state a test starts from, bypassing show and hide.
  static void set(bool visible, uint64_t shown_at_ms, bool pointer_inside = false);
};

// Replaces now_unix_ms() with `clock`; an empty function restores the wall
// clock.
void set_clock(std::function<uint64_t()> clock);

}  // namespace orvane::panel::test_support
