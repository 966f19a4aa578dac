// Lets a blocking step of the clipboard protocol wait for its event while
// every other event (requests for what we own, owner changes) keeps being
// handled.
#pragma once

#include <functional>

#include "platform/linux/clipboard/core_names.h"

namespace orvane::x11_clipboard {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Handles events until `done()` holds (true) or the deadline passes or the
  // connection breaks (false).
  virtual bool pump_until(const std::function<bool()>& done, Clock::time_point deadline) = 0;
};

}  // namespace orvane::x11_clipboard
