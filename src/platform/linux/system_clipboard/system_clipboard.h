// Which clipboard service this desktop gets, and what the user should know
// about its limits.
#pragma once

#include <optional>
#include <string>

namespace orvane::platform {

// On a Wayland desktop whose compositor does not let applications watch the
// clipboard, the sentence the settings panel shows about what that means;
// nothing elsewhere. Opens the system clipboard if it is not open yet.
std::optional<std::string> clipboard_limitation_notice();

}  // namespace orvane::platform
