// PNG encoding and decoding of 8-bit RGBA pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/limits.h"
#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::image {

using shell::RgbaImage;

// How hard the encoder works. Fast suits large clipboard images that must be
// stored without delay; Small suits thumbnails.
enum class PngEffort { Fast, Small };

// Fails when the pixel buffer does not hold exactly width * height * 4 bytes.
Result<std::vector<uint8_t>> encode_png(const RgbaImage& image, PngEffort effort = PngEffort::Fast);
Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        PngEffort effort = PngEffort::Fast);

// Decodes any PNG (palette, grey, 16-bit, interlaced ...) to 8-bit RGBA.
// Images wider or taller than `max_side` pixels, or holding more than
// kMaxImagePixels, are refused from their header, before anything is
// allocated for their pixels.
constexpr uint32_t kMaxPngSide = 1u << 16;
Result<RgbaImage> decode_png(std::span<const uint8_t> png, uint32_t max_side = kMaxPngSide);

// True when the bytes start with the PNG signature.
bool looks_like_png(std::span<const uint8_t> bytes);

}  // namespace orvane::image
