/*
 * Opens an existing database file read-only, and answers no connection when the file is absent
 * instead of letting SQLite fail.
 */
#include "sql/read_only_database.h"

#include <system_error>

#include "sql/database_file.h"

namespace orvane::sql {

Result<std::optional<ConnectionHandle>> open_read_only_database(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::optional<ConnectionHandle>();
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // The handle is owned at once so that a half-opened connection is closed too; its message is
  // preferred when SQLite made one.
  ConnectionHandle db(raw);
  if (opened != SQLITE_OK) {
    return fail("cannot open " + file.string() + ": " + (raw ? last_error(raw) : std::string(sqlite3_errstr(opened))));
  }
  sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
  return std::optional<ConnectionHandle>(std::move(db));
}

}  // namespace orvane::sql
