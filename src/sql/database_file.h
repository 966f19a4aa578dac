// Opening a database file without ever writing to one that is not sound.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Long enough to wait out a backup or an sqlite3 session that holds the write
// lock for a few seconds; short enough that a stuck peer surfaces as an error.
inline constexpr std::chrono::milliseconds kBusyTimeout{10'000};

struct OpenedFile {
  ConnectionHandle connection;
  bool fresh = false;     // the file was empty: nothing of anyone's is in it
  std::string read_only;  // why it was opened read-only; empty when writable
};

// Opens `file`, creating it with mode 0600 when missing. Refuses, before
// anything is written, a file that is not an SQLite database, one shorter
// than its header says and one whose schema cannot be read. A file that
// cannot be written (read-only file system or mode) is opened read-only and
// says why. Every page is read by check_soundness, which the caller runs
// before writing (in the background when nothing needs writing at once).
Result<OpenedFile> open_database_file(const std::filesystem::path& file);

// SQLite's quick check over every page of the file.
Status check_soundness(sqlite3* db, const std::filesystem::path& file);

// Switches to write-ahead logging, so readers in other processes (a backup,
// the sqlite3 CLI) never block the page's writes, and keeps temporary sort
// data in memory. Fails only when SQLite reports an error (a peer holding the
// file locked past the busy timeout).
Status configure_connection(sqlite3* db);

}  // namespace orvane::sql
