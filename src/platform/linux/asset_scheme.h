// Serves the embedded page under the application's own URL scheme.
#pragma once

#include <span>

#include <webkit2/webkit2.h>

#include "shell/config.h"

namespace orvane::platform {

inline constexpr const char* kScheme = "orvane";
inline constexpr const char* kPageOrigin = "orvane://app";

// Registers the scheme on the context; the assets must outlive it.
void register_asset_scheme(WebKitWebContext* context, std::span<const shell::Asset> assets);

}  // namespace orvane::platform
