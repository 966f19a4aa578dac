// The panel window's shape as the page reports it: the rectangles it paints
// (the panel, the preview card while shown, the toast).
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "shell/window.h"

namespace orvane::desktop {

// More rectangles than this is not a page describing its parts.
inline constexpr size_t kMaxShapeRects = 32;

// Reads [{x, y, width, height}, ...] in the window's logical pixels. Each
// rectangle is widened to whole pixels (never narrowed, so no painted edge is
// cut), clipped to non-negative coordinates, and dropped when empty. Refuses
// a value that is not such an array, a number that is not finite, a negative
// size, and more than kMaxShapeRects rectangles.
Result<std::vector<shell::LogicalRect>> read_shape_rects(const nlohmann::json& rects);

}  // namespace orvane::desktop
