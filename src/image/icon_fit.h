// An icon redrawn at the size a host asks for: the picture fitted into a
// square of that many pixels, its aspect kept and its margin transparent.
#pragma once

#include <array>
#include <cstdint>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::image {

// The sides a tray icon is offered at when the host picks a picture itself
// (a StatusNotifierItem's pixmaps): the usual panel sizes at scale 1 and 2.
inline constexpr std::array<uint32_t, 6> kTrayIconSides = {16, 22, 24, 32, 48, 64};

// `icon` fitted into a `side` × `side` square, centred. Colours are averaged
// weighted by their alpha, so transparent pixels (whatever colour they carry)
// leave no dark fringe around the shape. Fails for an empty or malformed icon
// or a zero side.
Result<shell::RgbaImage> fit_icon(const shell::RgbaImage& icon, uint32_t side);

}  // namespace orvane::image
