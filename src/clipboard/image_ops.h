// What the monitor makes from a clipboard image: a fingerprint that tells a
// new image from one already announced, the full image as base64 PNG and a
// small base64 PNG thumbnail. The pixels are 8-bit RGBA, rows top to bottom,
// no padding, exactly as the clipboard delivered them; the buffer's length
// is not assumed to match the size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/geometry.h"

namespace orvane::clipboard {

// Thumbnails fit within this many pixels on each side.
inline constexpr uint32_t kThumbnailSide = 80;

// SHA-256 over the width and the height (each 8 bytes, little-endian) and
// then every byte of the buffer, as 64 lower-case hex digits. The size takes
// part so the same bytes read as 2x1 and as 1x2 differ.
std::string compute_image_hash(std::span<const uint8_t> pixels, uint64_t width, uint64_t height);

// A lossless PNG (8-bit RGBA) of the first width*height pixels; nothing in
// the cases below. Encodes straight from the buffer, without a copy.
std::optional<std::vector<uint8_t>> rgba_to_png(std::span<const uint8_t> pixels, uint64_t width, uint64_t height);

// Base64 of a lossless PNG of the first width*height pixels. Nothing when
// the buffer is too short, the size is zero or beyond what PNG can hold, or
// encoding fails.
std::optional<std::string> rgba_to_png_base64(std::span<const uint8_t> pixels, uint64_t width, uint64_t height);

// Base64 of a PNG thumbnail whose longer side is kThumbnailSide (smaller
// images are enlarged), area-averaged. Nothing in the same cases as above.
std::optional<std::string> generate_thumbnail_base64(std::span<const uint8_t> pixels, uint64_t width, uint64_t height);

// The thumbnail size for an image of this size (both non-zero): the aspect
// ratio kept, halves rounded away from zero, no side below 1.
shell::PhysicalSize thumbnail_size(uint64_t width, uint64_t height);

}  // namespace orvane::clipboard
