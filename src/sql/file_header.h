// What the first bytes of a database file say, read before anything is
// written to it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

struct FileHeader {
  bool empty = false;       // zero bytes: a file we may lay a schema into
  uint32_t page_size = 0;   // bytes per page
  uint64_t page_count = 0;  // pages the header says the file holds (0: unknown)
};

// Reads the 100-byte header without writing. Refuses a file that is not an
// SQLite database and one shorter than its header says (truncated): both are
// found at once, however large the file, where a full read of every page
// would take most of a second for a history of screenshots.
// Refuses a path that is not a regular file (a folder, a link, a pipe).
Status check_regular_file(const std::filesystem::path& file);

// `db` holds `file` open as its main database; nothing has been read yet.
Result<FileHeader> read_file_header(sqlite3* db, const std::filesystem::path& file);

}  // namespace orvane::sql
