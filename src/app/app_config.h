// The fixed configuration compiled into Orvane.
#pragma once

#include <string_view>

#include "shell/config.h"

namespace orvane::app {

inline constexpr std::string_view kProductName = "Orvane";
inline constexpr std::string_view kVersion = "0.1.0";
// Also names the per-user configuration directory and the D-Bus name that
// keeps Orvane to one instance.
inline constexpr std::string_view kIdentifier = "app.orvane.Orvane";

shell::AppConfig make_app_config();

}  // namespace orvane::app
