// Turns the bytes of an image target into RGBA, whatever format they hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::clipboard_core {

// Recognises the format from the leading bytes rather than from the target
// name: owners are known to label data loosely.
Result<shell::RgbaImage> decode_clipboard_image(std::span<const uint8_t> bytes);

// The width and height a PNG or bitmap header declares, read without
// decoding anything; nothing when the header is not one of those.
std::optional<std::pair<uint64_t, uint64_t>> declared_image_size(std::span<const uint8_t> bytes);

}  // namespace orvane::clipboard_core
