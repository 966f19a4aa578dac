// Images with enough variety in every channel (alpha included) that a
// swapped channel, a flipped row or a lost pixel shows.
#pragma once

#include <cstdint>
#include <string>

#include "shell/geometry.h"

namespace orvane::test_support {

// `noisy`: grainy pixels that compress poorly, so a PNG of a large image
// really is large.
shell::RgbaImage make_test_image(uint32_t width, uint32_t height, bool noisy = false, uint32_t seed = 1);

// A bitmap file of `image`: 32-bit with an alpha mask (top-down) or 24-bit
// (bottom-up, alpha dropped).
std::string encode_test_bmp(const shell::RgbaImage& image, bool with_alpha);

// The PNG of `image` as a byte string, for xclip's stdin.
std::string png_bytes(const shell::RgbaImage& image);

}  // namespace orvane::test_support
