// Opening a database file without ever writing to one that is not sound.
#pragma once

#include <chrono>
#include <filesystem>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Long enough to wait out a backup or an sqlite3 session that holds the write
// lock for a few seconds; short enough that a stuck peer surfaces as an error.
inline constexpr std::chrono::milliseconds kBusyTimeout{10'000};

// Opens `file`, creating it with mode 0600 when missing. Refuses, before
// anything is written, a file that is not an SQLite database, one that fails
// SQLite's quick check, and one that can only be opened read-only.
Result<ConnectionHandle> open_database_file(const std::filesystem::path& file);

// Switches to write-ahead logging, so readers in other processes (a backup,
// the sqlite3 CLI) never block the page's writes, and keeps temporary sort
// data in memory. Fails only when SQLite reports an error (a peer holding the
// file locked past the busy timeout).
Status configure_connection(sqlite3* db);

}  // namespace orvane::sql
