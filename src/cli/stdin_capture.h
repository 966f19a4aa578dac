// What `orvane add` stores, made from its input exactly as the clipboard
// monitor makes a capture: the same fingerprint, preview and thumbnail, so
// the same content copied later refreshes the entry instead of adding it
// again.
#pragma once

#include <string>
#include <vector>

#include "cli/history_db.h"
#include "shell/result.h"

namespace orvane::cli {

// One text; bytes that are not UTF-8 are replaced as the monitor does.
Result<std::vector<Capture>> text_capture(std::string input);

// One text per line (line feed, or CR LF); empty lines are skipped.
Result<std::vector<Capture>> line_captures(const std::string& input);

// A PNG image.
Result<std::vector<Capture>> image_capture(const std::string& input);

}  // namespace orvane::cli
