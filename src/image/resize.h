// Area-averaging (box filter) resampling of 8-bit RGBA pixels: each target
// pixel is the average of the source area it covers, source pixels that it
// covers in part weighted by the part covered. Cheap and free of ringing,
// which is what small previews want.
#pragma once

#include <cstdint>
#include <span>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::image {

// `pixels` must hold at least width * height * 4 bytes; bytes beyond that are
// ignored. Works for enlarging as well as shrinking. The four channels are
// averaged alike (no premultiplied alpha). Memory beyond the result is one
// target-sized accumulator, whatever the source size.
Result<shell::RgbaImage> resize_area_average(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                             uint32_t target_width, uint32_t target_height);

}  // namespace orvane::image
