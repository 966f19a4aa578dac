// The one clock the clipboard services measure waits and deadlines with.
#pragma once

#include <chrono>

namespace orvane::clipboard_core {

using Clock = std::chrono::steady_clock;

}  // namespace orvane::clipboard_core
