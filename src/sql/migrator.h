// Applying registered migrations and keeping their bookkeeping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"
#include "sql/migration.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// One row per applied migration: version, description, installed_on,
// success, checksum (SHA-256 of the script) and execution_time (nanoseconds).
inline constexpr std::string_view kBookkeepingTable = "_orvane_migrations";

// Answers whether the file may be written by the migrations: it holds our
// bookkeeping, nothing at all, or exactly the tables (names, columns, types)
// some version of `registered` makes, whose bookkeeping was lost. Another
// program's database, even one with a table named like ours, is refused
// before anything is written.
Status check_is_ours(sqlite3* db, const std::string& file_name, const std::vector<Migration>& registered);

// Reads the bookkeeping without writing and answers the registered migrations
// not yet recorded, lowest version first. Refuses a database that records an
// incomplete migration, a version not registered, or a script whose checksum
// differs from the registered one.
Result<std::vector<const Migration*>> pending_migrations(sqlite3* db, const std::vector<Migration>& registered);

// Applies every pending migration and records it (on a file adopted by
// check_is_ours, the ones its layout already reflects are recorded, not
// run), all in one transaction
// taken with the write lock, so a crash or an error leaves no part of a
// migration behind and another process cannot apply the same one meanwhile.
Status apply_migrations(sqlite3* db, const std::vector<Migration>& registered);

}  // namespace orvane::sql
