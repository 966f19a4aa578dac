// The commands of the desktop integration: pausing capture, starting at
// login and shaping the panel window, beside the four clipboard and panel
// commands.
#pragma once

#include <functional>
#include <vector>

#include "desktop/desktop_state.h"
#include "shell/command.h"
#include "shell/window.h"

namespace orvane::app {

struct DesktopCommandBodies {
  std::function<Status(const shell::AppHandle&, bool paused)> set_capture_paused;
  std::function<Status(const shell::AppHandle&, bool enabled)> set_launch_at_login;
  std::function<Status(const shell::AppHandle&, const std::vector<shell::LogicalRect>&)> set_window_shape;
};

// The real bodies, on this process's settings (applied to `state`) and
// autostart entry.
DesktopCommandBodies default_desktop_command_bodies(const desktop::DesktopStateHandle& state);

// Recognises `set_capture_paused` {paused: bool} and `set_launch_at_login`
// {enabled: bool}, and `set_window_shape` {rects: [{x, y, width, height}]}
// (the panel window's logical pixels): reads the argument (an argument error is answered without
// running the body), runs the body on the worker pool and answers null or
// the body's error.
bool dispatch_desktop_command(shell::Invocation& invocation, const DesktopCommandBodies& bodies);

}  // namespace orvane::app
