// Recognising a database that holds exactly the tables some version of our
// migrations creates, but no migration bookkeeping (a file copied out of a
// backup tool that drops unknown tables, or made by hand from the shipped
// statements). Such a file is ours and is adopted: the migrations its layout
// already reflects are recorded as applied, the rest run as usual.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/result.h"
#include "sql/migration.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Every table's name with its columns' names and declared types, in order;
// SQLite's own tables and the bookkeeping table left out.
struct TableLayout {
  std::string name;
  std::vector<std::pair<std::string, std::string>> columns;
  bool operator==(const TableLayout&) const = default;
};
using SchemaLayout = std::vector<TableLayout>;

Result<SchemaLayout> read_schema_layout(sqlite3* db);

// The highest version whose layout (migrations 1 to it applied to an empty
// database) the file's tables match exactly: the same tables, columns and
// types. 0 for a file with no tables; nothing for any other layout.
Result<std::optional<int64_t>> matching_layout_version(sqlite3* db, const std::vector<Migration>& registered);

}  // namespace orvane::sql
