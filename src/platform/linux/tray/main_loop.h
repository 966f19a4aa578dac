// Hands work to the GTK main thread later, outside the current callback.
#pragma once

#include <functional>

namespace orvane::linux_tray {

// Runs `work` once from the default main context at idle priority. `work`
// must not throw: an exception is caught and dropped at the C boundary.
void run_later_on_main(std::function<void()> work);

}  // namespace orvane::linux_tray
