// "Keep history for": unpinned entries older than the chosen period leave
// the history, beside the count limit of history_rules.h. Used by the core's
// hourly expiry and by the command line's `add`.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::history {

// The stored values: "forever" (also what holds without a row) or a number
// of days the page offers (1, 7, 30, 90).
inline constexpr std::string_view kKeepForever = "forever";

// The period in days; nothing for "forever". A value that is not a whole
// positive number of days keeps everything: a setting we cannot read never
// deletes.
std::optional<int64_t> parse_keep_for_days(std::string_view stored);

// The period in force on this database.
Result<std::optional<int64_t>> keep_for_days(sqlite3* db);

// Deletes the unpinned entries stamped before now minus the period (in the
// local wall-clock time the rows are stamped with). Answers how many went;
// 0 when the period is "forever".
Result<int64_t> remove_expired(sqlite3* db);

}  // namespace orvane::history
