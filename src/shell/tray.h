// The tray icon as the shell builds it, and the click events it reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/geometry.h"

namespace orvane::shell {

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  std::string id;
  struct {
    double x = 0;
    double y = 0;
  } position;  // pointer, physical pixels
  Rect rect;   // the icon's rectangle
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

// One entry of the tray icon's menu.
struct TrayMenuItem {
  enum class Kind { Action, Check, Separator };
  std::string id;  // what a choice reports; empty for a separator
  std::string label;
  Kind kind = Kind::Action;
  bool checked = false;  // for Kind::Check
  bool operator==(const TrayMenuItem&) const = default;
};

// A menu entry the user chose, with the pointer at that moment as a left
// click on the icon would report it (so "open" can place the panel).
struct TrayMenuChoice {
  std::string item;
  TrayIconEvent click;
};

// What an icon shows, replaced as a whole whenever some part of it changes.
struct TrayIconAppearance {
  RgbaImage icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  // empty: no menu
  // Called on the main thread when an entry of `menu` is chosen.
  std::function<void(const TrayMenuChoice&)> on_menu_choice;
};

}  // namespace orvane::shell
