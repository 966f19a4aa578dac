// The page and the default window icon, compiled into the executable.
#pragma once

#include <span>

#include "shell/config.h"

namespace orvane::app {

std::span<const shell::Asset> embedded_assets();
shell::RgbaImage default_window_icon();

}  // namespace orvane::app
