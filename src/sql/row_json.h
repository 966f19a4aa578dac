// Rows as the page receives them.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sql/sqlite_handles.h"

namespace orvane::sql {

// INTEGER and REAL → number, TEXT → string, NULL → null, BLOB → array of
// byte values. SQLite types values, not columns, so this is decided per cell.
nlohmann::json cell_value(sqlite3_stmt* statement, int column);

// Column names, read once per statement rather than once per row.
std::vector<std::string> column_names(sqlite3_stmt* statement);

// The current row as an object keyed by column name.
nlohmann::json row_object(sqlite3_stmt* statement, const std::vector<std::string>& names);

}  // namespace orvane::sql
