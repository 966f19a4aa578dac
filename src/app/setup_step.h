// What runs once the event loop has started and the panel window exists.
#pragma once

#include "shell/app.h"

namespace orvane::app {

// Creates the tray icon and the pointer monitor, starts the clipboard
// monitor and drops the task-bar presence.
Status setup(const shell::AppHandle& app);

}  // namespace orvane::app
