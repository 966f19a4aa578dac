// Reads the tray icon image from the file system.
#pragma once

#include <string>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::tray {

// Decodes the PNG file at `path` into 8-bit RGBA. Images wider or taller than
// 4096 pixels are refused rather than allocated.
Result<shell::RgbaImage> read_png_icon(const std::string& path);

}  // namespace orvane::tray
