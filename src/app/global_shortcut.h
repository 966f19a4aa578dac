// The system-wide shortcut and paste-after-choosing, wired to the panel: the
// shortcut toggles the panel at the pointer; every show remembers the window
// to paste into; the page changes the shortcut through the permitted
// "plugin:global-shortcut|..." commands.
#pragma once

#include <memory>

#include "keys/shortcut_registration.h"
#include "shell/shell.h"

namespace orvane::app {

std::shared_ptr<keys::ShortcutRegistration> make_shortcut_registration();

// "register" {shortcut}, "unregister", "is_registered": each answers the
// state {shortcut, registered, error}.
shell::Plugin global_shortcut_plugin(const std::shared_ptr<keys::ShortcutRegistration>& registration);

// At start: grabs the stored combination and remembers the focused window on
// every show from then on.
void start_desktop_keys(const shell::AppHandle& app, keys::ShortcutRegistration& registration);

}  // namespace orvane::app
