// Key combinations as the settings store them ("Ctrl+Alt+H", "Super+V") and
// as the desktop grabs them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/desktop_keys.h"
#include "shell/result.h"

namespace orvane::keys {

// The value seeded into `global_shortcut`: it stands for this platform's
// default combination rather than for Ctrl+Shift+V, which terminals use to
// paste and which must never be taken from them unasked.
inline constexpr std::string_view kPlatformDefaultSetting = "CmdOrCtrl+Shift+V";

// Super+V, the platform's default.
shell::Accelerator platform_default_shortcut();

// Reads "Mod+Mod+Key". Modifier names are case-blind: Ctrl/Control,
// Shift, Alt/Option, Super/Meta/Win/Cmd/Command; CmdOrCtrl and
// CommandOrControl mean Ctrl here. The key is a letter, a digit, F1 to F24,
// a named key (Space, Tab, Enter, Up, PageDown, ...) or a punctuation
// character. A combination without Ctrl, Alt or Super is refused unless its
// key is a function key: a bare letter grabbed system-wide would stop the
// user from typing it; the refusal names the combination and says why.
Result<shell::Accelerator> parse_accelerator(std::string_view text);

// What the stored setting asks for: the platform default for the seeded
// value, nothing for an empty value (turned off), else the parsed value.
Result<std::optional<shell::Accelerator>> shortcut_from_setting(std::string_view stored);

// "Super+V", "Ctrl+Alt+F12": modifiers in a fixed order, then the key.
std::string accelerator_label(const shell::Accelerator& accelerator);

}  // namespace orvane::keys
