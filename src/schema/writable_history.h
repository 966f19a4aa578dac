// Orvane's database opened for writing outside the page's bridge, with this
// version's migrations applied first.
#pragma once

#include <filesystem>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::schema {

// See sql::open_writable_database: creates, refuses or upgrades the file.
Result<sql::ConnectionHandle> open_writable_history(const std::filesystem::path& file);

}  // namespace orvane::schema
