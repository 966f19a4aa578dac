// The window the user came from: remembered when the panel is shown, given
// the focus back and pasted into after an entry has been chosen.
#pragma once

#include <chrono>
#include <functional>

#include "shell/app.h"
#include "shell/result.h"

namespace orvane::keys {

// How long a window may take to have the focus back before the paste is
// given up: far longer than any window manager takes, short enough that a
// paste never lands long after the user has moved on.
inline constexpr std::chrono::milliseconds kFocusWait{1000};

// Remembers the window holding the input focus now (nothing when it is one of
// ours or there is none). Called on every show, from any thread.
void remember_paste_target(shell::App& app);

// How long the target may take to fetch the pasted content after its paste
// key, before what the user typed meanwhile is let through all the same.
inline constexpr std::chrono::milliseconds kPasteTakenWait{750};

// Hides the panel (`hide`), gives the remembered window the focus, waits
// until it has it, and types its paste key (from the terminal table). What
// the user types from the start of this call until the target has fetched
// the pasted content is held back and typed after it, in order. Nothing is
// pasted, successfully and with a log line, when no window was remembered,
// it has gone since, or its id now names another client's window. The
// target is used once. Runs on a worker thread: it waits.
Status paste_into_remembered(shell::App& app, const std::function<void()>& hide = {});

// The window now carrying `remembered`'s id is still the same client's: the
// same class and instance, and the same process when that is known.
bool same_client(const shell::ForeignWindow& remembered, const shell::ForeignWindow& now);

}  // namespace orvane::keys
