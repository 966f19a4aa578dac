// The one place that chooses the desktop keyboard facilities by the session.
#pragma once

#include <functional>
#include <memory>

#include "shell/desktop_keys.h"

namespace orvane::wayland_keys {

// On a Wayland session the portal and the virtual keyboard; otherwise what
// `x11_keys` makes (the X grab and XTest). Main thread.
std::unique_ptr<shell::DesktopKeys> desktop_keys_for_session(
    const std::function<std::unique_ptr<shell::DesktopKeys>()>& x11_keys);

}  // namespace orvane::wayland_keys
