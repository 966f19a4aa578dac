// Starting at login through an XDG autostart entry: a desktop entry in
// $XDG_CONFIG_HOME/autostart that the session starts when the user logs in.
#pragma once

#include <filesystem>
#include <string>

#include "shell/result.h"

namespace orvane::desktop {

inline constexpr const char* kDesktopEntryName = "app.orvane.Orvane.desktop";

// $XDG_CONFIG_HOME/autostart/<entry> when XDG_CONFIG_HOME is an absolute
// path, else ~/.config/autostart/<entry>.
std::filesystem::path autostart_entry_path();

// The running program's absolute path (/proc/self/exe).
Result<std::filesystem::path> running_executable();

// The entry's text, starting `executable`.
std::string autostart_entry_text(const std::filesystem::path& executable);

// Writes the entry (replacing it whole, never half-written) when `enabled`,
// removes it otherwise; a missing file to remove is no error.
Status make_autostart_agree(bool enabled, const std::filesystem::path& entry, const std::filesystem::path& executable);

}  // namespace orvane::desktop
