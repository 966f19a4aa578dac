// Terminals take Ctrl+Shift+V as their paste key (Ctrl+V reaches the program
// running inside them); every other window pastes with Ctrl+V.
#pragma once

#include <string_view>

#include "shell/desktop_keys.h"

namespace orvane::keys {

// True when the WM_CLASS class (or instance) names a terminal emulator.
// Compared without regard to case.
bool is_terminal_class(std::string_view wm_class);

// Ctrl+Shift+V for a terminal, Ctrl+V otherwise.
shell::Accelerator paste_keys_for(std::string_view wm_class);

}  // namespace orvane::keys
