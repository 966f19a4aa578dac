// Reading a PNG file as its chunks, without decoding the pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::image {

// The same PNG reduced to its image chunks (IHDR, IDAT, IEND) when it is
// 8-bit truecolour, with or without alpha (screenshot tools write both), not
// interlaced, well formed and every CRC right; nothing otherwise. Every
// ancillary chunk (text notes, times, colour profiles) and a suggested
// palette are dropped: they describe the owner's file, not the pixels, and
// decoding gives the same pixels without them. A file with a transparent
// colour (tRNS) is not taken: its pixels depend on that chunk.
std::optional<std::vector<uint8_t>> plain_png(std::span<const uint8_t> png);

// What plain_png() would make of `png`, without copying it: Plain when the
// file already holds only its image chunks (it can be stored as it is),
// Strippable when chunks would be dropped, Other when it cannot be used.
enum class PngShape { Plain, Strippable, Other };
PngShape plain_png_shape(std::span<const uint8_t> png);

}  // namespace orvane::image
