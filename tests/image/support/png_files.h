// PNG files shaped the way clipboard owners make them: other colour types,
// their own text notes, a header that claims a size the data never holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/geometry.h"

namespace orvane::test_support {

// `image` as an 8-bit PNG of colour type 6 (RGBA), 2 (RGB, alpha dropped)
// or 0 (grey: the red channel alone).
std::vector<uint8_t> png_of(const shell::RgbaImage& image, int colour_type = 6);

// `png` with a chunk of `type` holding `data` put right after IHDR, its CRC
// right.
std::vector<uint8_t> with_chunk_after_header(const std::vector<uint8_t>& png, const std::string& type,
                                             const std::string& data);

// A small, valid PNG whose header declares width x height (RGBA, 8-bit)
// and whose data is a few rows of zeros: decoding it for real would need
// width * height * 4 bytes.
std::vector<uint8_t> png_declaring(uint32_t width, uint32_t height);

}  // namespace orvane::test_support
