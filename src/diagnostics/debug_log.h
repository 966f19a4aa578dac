// The diagnostic log: one plain line per message, no timestamp or level.
#pragma once

#include <string>
#include <string_view>

namespace orvane::diagnostics {

inline constexpr std::string_view DEBUG_LOG_PATH = "/tmp/orvane_debug.log";

// ORVANE_DEBUG_LOG when set and not empty, else DEBUG_LOG_PATH.
std::string debug_log_path();

// Appends `message` and a line feed. Never fails: a line that cannot be
// written is dropped.
void debug_log(std::string_view message);

}  // namespace orvane::diagnostics
