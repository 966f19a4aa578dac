// The shell facilities Orvane installs, in installation order.
#pragma once

#include <vector>

#include "clipboard/payload.h"
#include "shell/shell.h"

namespace orvane::app {

std::vector<shell::Plugin> install_facilities();

// Holds each announced capture's content for the SQL bridge until the page's
// upsert binds it (see sql/held_captures.h). For the clipboard monitor.
void hold_announced_capture(const clipboard::Capture& capture);

}  // namespace orvane::app
