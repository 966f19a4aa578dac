// The window the user came from: remembered when the panel is shown, given
// the focus back and pasted into after an entry has been chosen.
#pragma once

#include "shell/app.h"
#include "shell/result.h"

namespace orvane::keys {

// Remembers the window holding the input focus now (nothing when it is one of
// ours or there is none). Called on every show, from any thread.
void remember_paste_target(shell::App& app);

// Gives the remembered window the focus and types its paste key (Ctrl+V, or
// Ctrl+Shift+V in a terminal). Nothing happens, successfully, when no window
// was remembered or it has gone since. The target is used once.
Status paste_into_remembered(shell::App& app);

}  // namespace orvane::keys
