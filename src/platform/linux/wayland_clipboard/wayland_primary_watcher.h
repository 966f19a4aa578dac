// The primary selection on a Wayland desktop, watched through data control
// for "Also keep selected text": a thread and a compositor connection of its
// own (the clipboard's service never waits behind a selection being read),
// reading the text once the selection has settled.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "clipboard/selection_watch.h"
#include "platform/linux/wayland_clipboard/data_control_session.h"

namespace orvane::wayland_clipboard {

// An error with its kind where data control cannot tell the primary
// selection (`NoPrimarySelection`: wlr version 1) or the compositor cannot be
// reached; the caller then watches it through X11.
std::expected<std::unique_ptr<clipboard::SelectionWatch>, ConnectError> watch_wayland_primary(
    const std::string& display_name, clipboard::SelectionWatchHooks hooks);

}  // namespace orvane::wayland_clipboard
