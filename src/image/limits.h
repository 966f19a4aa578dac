// How large an image Orvane takes in. Clipboard owners can declare any size
// in a few bytes of header; an image is refused from that header, before its
// pixels take any memory.
#pragma once

#include <cstdint>
#include <string>

#include "shell/result.h"

namespace orvane::image {

// 8192 x 8192: an 8K screenshot fits, and the largest accepted image costs
// 256 MiB as RGBA.
inline constexpr uint64_t kMaxImagePixels = uint64_t{8192} * 8192;

// Fails, saying the size, when width x height is above kMaxImagePixels.
inline Status check_pixel_limit(uint64_t width, uint64_t height) {
  if (width != 0 && height > kMaxImagePixels / width) {
    return fail("image of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels refused: more than 8192x8192 pixels");
  }
  return {};
}

}  // namespace orvane::image
