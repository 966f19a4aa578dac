// What `orvane add` stores, made from its input exactly as the clipboard
// monitor makes a capture: the same fingerprint, preview and thumbnail, so
// the same content copied later refreshes the entry instead of adding it
// again. A single text is read by text_input.h.
#pragma once

#include <string>
#include <vector>

#include "history/history_rules.h"
#include "shell/result.h"

namespace orvane::cli {

// One text per line (line feed, or CR LF); empty lines are skipped. Input
// that is not UTF-8 text (a NUL or an invalid byte) is refused, as for a
// single text (see text_input.h).
Result<std::vector<history::NewEntry>> line_captures(const std::string& input);

// A PNG image.
Result<std::vector<history::NewEntry>> image_capture(const std::string& input);

}  // namespace orvane::cli
