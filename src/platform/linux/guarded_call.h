// The one place where work handed to a GLib thread or main loop is entered:
// nothing may unwind through GLib's C frames, and no exception may end a
// thread, so what the work throws is reported on stderr here and goes no
// further. Safe on any thread.
#pragma once

#include <functional>

namespace orvane::platform {

// Runs `work`; an exception it throws is written to stderr with `what` (for
// example "main-thread task") and swallowed.
void run_guarded(const std::function<void()>& work, const char* what) noexcept;

}  // namespace orvane::platform
