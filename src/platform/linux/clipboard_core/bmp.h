// Windows bitmaps, which some X clients (Wine, browsers) offer as image/bmp
// next to or instead of PNG.
#pragma once

#include <cstdint>
#include <span>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::clipboard_core {

// True when the bytes start like a bitmap file ("BM").
bool looks_like_bmp(std::span<const uint8_t> bytes);

// Decodes an uncompressed bitmap file (8-bit palette, 24-bit, 32-bit, with or
// without bit-field masks; bottom-up or top-down) to 8-bit RGBA. Anything
// else, or any size that does not add up, is an error.
Result<shell::RgbaImage> decode_bmp(std::span<const uint8_t> bmp);

}  // namespace orvane::clipboard_core
