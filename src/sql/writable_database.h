// Opening our database to write to it outside the page's bridge (the command
// line, the core's own settings), under the same rules as the bridge: only
// an empty file or one of ours, never a damaged one, upgraded first.
#pragma once

#include <filesystem>
#include <vector>

#include "shell/result.h"
#include "sql/migration.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Creates the file (and its private folder) when missing. Refuses, leaving
// the file as it was, another program's database, a damaged one and one that
// cannot be written (saying why); applies the pending migrations.
Result<ConnectionHandle> open_writable_database(const std::filesystem::path& file,
                                                const std::vector<Migration>& migrations);

}  // namespace orvane::sql
