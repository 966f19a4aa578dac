// Serves the embedded page under the application's own URL scheme.
#pragma once

#include <span>

#include <webkit2/webkit2.h>

#include "shell/config.h"

namespace orvane::platform {

inline constexpr const char* kScheme = "orvane";
inline constexpr const char* kPageOrigin = "orvane://app";

// The page talks to the core only through the script message handler and
// shows only its own assets and the thumbnails it holds as data: URLs. Every
// network channel (fetch, XHR, beacons, WebSockets, images, frames, forms)
// is closed to anything else.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:; connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; "
    "worker-src 'none'; manifest-src 'none'; form-action 'none'; base-uri 'none'";

// Registers the scheme on the context; the assets must outlive it.
void register_asset_scheme(WebKitWebContext* context, std::span<const shell::Asset> assets);

}  // namespace orvane::platform
