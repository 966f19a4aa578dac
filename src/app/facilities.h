// The shell facilities Orvane installs, in installation order.
#pragma once

#include <memory>
#include <vector>

#include "clipboard/payload.h"
#include "image_text/new_images_bell.h"
#include "shell/shell.h"

namespace orvane::app {

std::vector<shell::Plugin> install_facilities();

// Opens (and if need be migrates) the history database on a worker, while
// the web process is still starting, so the page's first load finds it
// open. Call once the facilities are installed; the page's load stays the
// one that reports a failure.
void open_database_early(const shell::AppHandle& app);

// Holds each announced capture's content for the SQL bridge until the page's
// upsert binds it (see sql/held_captures.h). For the clipboard monitor.
void hold_announced_capture(const clipboard::Capture& capture);

// Rung each time the page has read or written the history through the SQL
// bridge; the idle image-text reader sleeps until then.
const std::shared_ptr<image_text::NewImagesBell>& new_images_bell();

}  // namespace orvane::app
