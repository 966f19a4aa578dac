/*
 * Scales an RGBA icon into a square of the requested side and centres it on a transparent canvas.
 * Colours are premultiplied by alpha before resize_area_average and divided back after it, so the
 * box filter weighs each colour by its opacity; a canvas is built only when the scaled picture
 * does not fill the square.
 */
#include "image/icon_fit.h"

#include <algorithm>
#include <vector>

#include "image/resize.h"

namespace orvane::image {

namespace {

std::vector<uint8_t> premultiplied(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned alpha = rgba[i + 3];
    // Rounded to nearest: red 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
    for (size_t c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>((rgba[i + c] * alpha + 127) / 255);
    out[i + 3] = static_cast<uint8_t>(alpha);
  }
  return out;
}

void unpremultiply(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned alpha = rgba[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      // A fully transparent pixel comes out black, its colour being lost; the min keeps rounding
      // up from passing 255.
      rgba[i + c] = alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255u + alpha / 2) / alpha));
    }
  }
}

}  // namespace

Result<shell::RgbaImage> fit_icon(const shell::RgbaImage& icon, uint32_t side) {
  if (side == 0) return fail("an icon cannot be fitted into zero pixels");
  if (icon.width == 0 || icon.height == 0 || icon.pixels.size() != static_cast<size_t>(icon.width) * icon.height * 4) {
    return fail("the icon has no picture to fit");
  }
  // The longer edge takes the whole side; the other keeps the aspect, at
  // least one pixel.
  const uint64_t longer = std::max(icon.width, icon.height);
  // A 64×32 icon fitted into 16 gets width (1024 + 32) / 64 = 16 and height (512 + 32) / 64 = 8.
  const auto width = static_cast<uint32_t>(std::max<uint64_t>(1, (uint64_t{icon.width} * side + longer / 2) / longer));
  const auto height =
      static_cast<uint32_t>(std::max<uint64_t>(1, (uint64_t{icon.height} * side + longer / 2) / longer));

  auto resized = resize_area_average(premultiplied(icon.pixels), icon.width, icon.height, width, height);
  if (!resized) return fail(resized.error());
  unpremultiply(resized->pixels);
  if (width == side && height == side) return std::move(*resized);

  shell::RgbaImage square{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0)};
  // For that 16×8 picture, left is 0 and top is 4; an odd margin leaves its extra pixel below or
  // to the right.
  const uint32_t left = (side - width) / 2;
  const uint32_t top = (side - height) / 2;
  for (uint32_t y = 0; y < height; ++y) {
    const auto row = resized->pixels.begin() + static_cast<ptrdiff_t>(y) * width * 4;
    std::copy(row, row + static_cast<ptrdiff_t>(width) * 4,
              square.pixels.begin() + (static_cast<ptrdiff_t>(top + y) * side + left) * 4);
  }
  return square;
}

}  // namespace orvane::image
