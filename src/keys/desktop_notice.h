// What the desktop reports about the shortcut and the paste, added to the
// shortcut state the settings page reads.
#pragma once

#include <nlohmann/json.hpp>

#include "shell/desktop_keys.h"

namespace orvane::keys {

// Adds "desktop_trigger", "compositor_line" and "paste_unavailable" where the
// notice has them; a shortcut problem makes an asked-for shortcut
// unregistered, with the problem as its error.
void add_desktop_notice(nlohmann::json& state, const shell::DesktopKeysNotice& notice, bool asked_for);

}  // namespace orvane::keys
