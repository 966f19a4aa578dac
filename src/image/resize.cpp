#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::image {
namespace {

struct Contribution {
  uint32_t source = 0;
  uint32_t target = 0;
  float weight = 0;
};

// Along one axis, which source pixels each target pixel covers and by how
// much. Coordinates are scaled by source*target so every boundary is an
// integer: target t spans [t*source, (t+1)*source), source s spans
// [s*target, (s+1)*target). Ordered by target, then source.
std::vector<Contribution> contributions(uint32_t source, uint32_t target) {
  std::vector<Contribution> list;
  list.reserve(size_t{target} + source + target);
  for (uint64_t t = 0; t < target; ++t) {
    const uint64_t begin = t * source;
    const uint64_t end = begin + source;
    for (uint64_t s = begin / target; s * target < end && s < source; ++s) {
      const uint64_t overlap = std::min(end, (s + 1) * target) - std::max(begin, s * target);
      if (overlap == 0) continue;
      list.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(t),
                      static_cast<float>(static_cast<double>(overlap) / source)});
    }
  }
  return list;
}

}  // namespace

Result<shell::RgbaImage> resize_area_average(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                             uint32_t target_width, uint32_t target_height) {
  if (width == 0 || height == 0 || target_width == 0 || target_height == 0) {
    return fail("resize: image has no pixels");
  }
  if (uint64_t{width} * height * 4 > pixels.size()) {
    return fail("resize: pixel buffer is shorter than the image size");
  }

  const std::vector<Contribution> across = contributions(width, target_width);
  std::vector<Contribution> down = contributions(height, target_height);
  // Walk the source top to bottom so each source row is resampled across
  // once, however many target rows it feeds.
  std::stable_sort(down.begin(), down.end(),
                   [](const Contribution& a, const Contribution& b) { return a.source < b.source; });

  std::vector<float> accumulator(size_t{target_width} * target_height * 4, 0.0f);
  std::vector<float> row(size_t{target_width} * 4);
  uint32_t resampled_row = UINT32_MAX;
  for (const Contribution& vertical : down) {
    if (vertical.source != resampled_row) {
      std::fill(row.begin(), row.end(), 0.0f);
      const uint8_t* source_row = pixels.data() + size_t{vertical.source} * width * 4;
      for (const Contribution& horizontal : across) {
        const uint8_t* pixel = source_row + size_t{horizontal.source} * 4;
        float* out = row.data() + size_t{horizontal.target} * 4;
        for (int c = 0; c < 4; ++c) out[c] += horizontal.weight * pixel[c];
      }
      resampled_row = vertical.source;
    }
    float* out = accumulator.data() + size_t{vertical.target} * target_width * 4;
    for (size_t i = 0; i < row.size(); ++i) out[i] += vertical.weight * row[i];
  }

  shell::RgbaImage result;
  result.width = target_width;
  result.height = target_height;
  result.pixels.resize(accumulator.size());
  for (size_t i = 0; i < accumulator.size(); ++i) {
    result.pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(accumulator[i]), 0L, 255L));
  }
  return result;
}

}  // namespace orvane::image
