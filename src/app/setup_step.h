// What runs once the event loop has started and the panel window exists.
#pragma once

#include "app/process_state.h"
#include "shell/app.h"

namespace orvane::app {

// Creates the tray icon and the pointer monitor, starts the clipboard
// monitor (kept in `state`, on `state`'s flags) and drops the task-bar
// presence.
Status setup(const shell::AppHandle& app, ProcessState& state);

}  // namespace orvane::app
