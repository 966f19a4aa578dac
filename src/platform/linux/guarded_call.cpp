#include "platform/linux/guarded_call.h"

#include <glib.h>

#include <exception>

namespace orvane::platform {

void run_guarded(const std::function<void()>& work, const char* what) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    g_warning("orvane: %s failed: %s", what, e.what());
  } catch (...) {
    g_warning("orvane: %s failed", what);
  }
}

}  // namespace orvane::platform
