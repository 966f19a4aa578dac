// What the history keeps, as the user chose it in the settings: the
// applications whose copies are never read, whether selected text is kept
// too, and for how long entries stay. The page asks through these commands
// (the core writes the settings and applies them at once):
//   set_ignored_apps {apps: [string]}
//   set_keep_selected_text {enabled: bool}
//   set_keep_history_for {period: "forever" | "1" | "7" | "30" | "90"}  (days)
#pragma once

#include <filesystem>
#include <memory>

#include "app/history_expiry.h"
#include "app/selection_keeping.h"
#include "clipboard/capture_flags.h"
#include "shell/command.h"

namespace orvane::app {

struct KeepState {
  std::filesystem::path config_dir;
  clipboard::CaptureFlagsHandle flags;
  std::shared_ptr<HistoryExpiry> expiry;  // started by start_keeping
  std::shared_ptr<SelectionKeeping> selection;
};

using KeepStateHandle = std::shared_ptr<KeepState>;

// Reads the stored choices into the capture flags, before the monitor's
// first poll; a list that cannot be read is reported and kept empty.
void restore_keep_settings(KeepState& state, const HistoryExpiry::Report& report);

// The state for this process's settings, its expiry not started yet.
KeepStateHandle make_keep_state(const clipboard::CaptureFlagsHandle& flags);

// Restores the choices and starts the hourly expiry (which tells the page
// to list the history again when it removed entries). Before the
// clipboard monitor starts.
void start_keeping(const shell::AppHandle& app, KeepState& state);

// Recognises the three commands above; false for any other.
bool dispatch_keep_command(shell::Invocation& invocation, const KeepStateHandle& state);

}  // namespace orvane::app
