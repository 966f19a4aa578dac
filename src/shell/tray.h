// The tray icon as the shell builds it, and the click events it reports.
#pragma once

#include <functional>
#include <string>

#include "shell/geometry.h"

namespace orvane::shell {

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  std::string id;
  struct { double x = 0; double y = 0; } position;  // pointer, physical pixels
  Rect rect;                    // the icon's rectangle
  MouseButton button = MouseButton::Left;
  MouseButtonState button_state = MouseButtonState::Up;
};

struct TrayIconOptions {
  std::string id;
  RgbaImage icon;
  bool icon_as_template = false;
  std::string tooltip;
  // Called on the main thread for every event of the icon.
  std::function<void(const TrayIconEvent&)> on_event;
};

}  // namespace orvane::shell
