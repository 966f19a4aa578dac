// What happened to a window, as handed to the application's window-event
// handler on the main thread.
#pragma once

#include <functional>

namespace orvane::shell {

struct WindowEvent {
  enum class Kind { CloseRequested, Focused, Other };
  Kind kind = Kind::Other;
  bool focused = false;  // for Focused: gained (true) or lost (false)
  // For CloseRequested: keeps the window open. Without it the shell closes it.
  std::function<void()> prevent_close;
};

}  // namespace orvane::shell
