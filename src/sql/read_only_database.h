// Opening the database only to read it (the command line's listing, the
// core's settings at start): never creates, migrates or changes anything,
// and takes no lock against the page's writes (the file is in WAL mode).
#pragma once

#include <filesystem>
#include <optional>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Nothing when the file does not exist yet (a first start: nothing stored).
// Waits out a writer's lock for kBusyTimeout, as the page's bridge does.
Result<std::optional<ConnectionHandle>> open_read_only_database(const std::filesystem::path& file);

}  // namespace orvane::sql
