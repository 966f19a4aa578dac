// Shaping a GTK window through the X Shape extension, kept apart because
// Xlib's headers define macros (Status, Bool) that clash with ours.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace orvane::platform {

struct ShapeRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Sets the window's bounding and input shape to the union of `rects`
// (logical pixels; scaled here to the window's device pixels). Answers an
// empty text on success, else what went wrong.
std::string set_x11_window_shape(GtkWindow* window, const std::vector<ShapeRect>& rects);

}  // namespace orvane::platform
