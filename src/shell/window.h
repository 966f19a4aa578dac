// A top-level window of the shell, found by its label.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::shell {

// A rectangle in a window's own logical pixels (origin top-left).
struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const LogicalRect&) const = default;
};

// Every operation may be called from any thread; the shell carries it over to
// the main thread and waits for its outcome.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status set_position(LogicalPosition position) = 0;
  virtual Status set_size(LogicalSize size) = 0;

  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  virtual Result<std::optional<Monitor>> current_monitor() = 0;

  // The frame on the desktop, for turning a screen pointer position into a
  // window-relative one.
  virtual Result<Frame> frame() = 0;

  // Makes the window show, and take pointer input, only inside the union of
  // these rectangles; outside them the desktop beneath shows and gets the
  // presses. An empty list leaves nothing of the window.
  virtual Status set_shape(const std::vector<LogicalRect>& rects) = 0;
};

}  // namespace orvane::shell
