// What the first bytes of a database file say, read before SQLite touches it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "shell/result.h"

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
Result<FileHeader> read_file_header(const std::filesystem::path& file);

}  // namespace orvane::sql
