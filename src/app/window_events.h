// The application's reaction to window events: a close only hides the
// panel, and losing the focus hides it once the show's grace period is over.
#pragma once

#include <cstdint>

#include "shell/app.h"
#include "shell/window_event.h"

namespace orvane::app {

void on_window_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event);

// The same, with the clock reading given (milliseconds since the epoch).
void on_window_event_at(shell::App& app, shell::Window& window, const shell::WindowEvent& event, uint64_t now_ms);

}  // namespace orvane::app
