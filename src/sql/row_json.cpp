/*
 * Turns the current row of a stepped statement into JSON. column_names is read once, then
 * row_object pairs each name with cell_value for that column, so both must come from the same
 * statement.
 */
#include "sql/row_json.h"

#include <cstdint>
#include <string_view>

#include "base/utf8.h"

namespace orvane::sql {

nlohmann::json cell_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // Read after sqlite3_column_text, so the count is of the UTF-8 form just fetched.
      const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
      const std::string_view view(text == nullptr ? "" : text, text == nullptr ? 0 : size);
      return base::to_valid_utf8(view);
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
      auto array = nlohmann::json::array();
      array.get_ref<nlohmann::json::array_t&>().reserve(size);
      // Each byte becomes a number from 0 to 255: a blob x'0AFF' gives [10, 255], and an empty
      // blob gives [].
      for (size_t i = 0; i < size; ++i) array.push_back(bytes[i]);
      return array;
    }
    default: return nullptr;
  }
}

std::vector<std::string> column_names(sqlite3_stmt* statement) {
  std::vector<std::string> names;
  const int count = sqlite3_column_count(statement);
  names.reserve(static_cast<size_t>(count));
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(statement, column);
    names.emplace_back(name == nullptr ? "" : base::to_valid_utf8(name));
  }
  return names;
}

nlohmann::json row_object(sqlite3_stmt* statement, const std::vector<std::string>& names) {
  auto row = nlohmann::json::object();
  for (size_t column = 0; column < names.size(); ++column) {
    // Object keys are unique, so with duplicate names the later column wins: SELECT 1 AS a, 2 AS a
    // gives {"a": 2}.
    row[names[column]] = cell_value(statement, static_cast<int>(column));
  }
  return row;
}

}  // namespace orvane::sql
