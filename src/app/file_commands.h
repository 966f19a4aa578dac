// The page's question about a files entry: which of its paths still name a
// file or folder. Only the names are looked up; no file is opened or read.
#pragma once

#include "shell/command.h"

namespace orvane::app {

// At most this many paths are looked up in one call; the rest answer false.
inline constexpr size_t kMostPathsLookedUp = 1000;

// Recognises `paths_exist` ({"paths": [string, ...]}, answered with one
// boolean per path, on the worker pool); false for any other command.
bool dispatch_file_command(shell::Invocation& invocation);

}  // namespace orvane::app
