#include "keys/stored_setting.h"

#include "sql/sqlite_handles.h"

namespace orvane::keys {

std::optional<std::string> read_stored_setting(const std::filesystem::path& dir, std::string_view key) {
  const std::filesystem::path file = dir / "orvane.db";
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sql::ConnectionHandle db(raw);
  if (opened != SQLITE_OK) return std::nullopt;
  sqlite3_busy_timeout(db.get(), 1000);
  sqlite3_stmt* raw_statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT value FROM settings WHERE key = ?", -1, &raw_statement, nullptr) !=
      SQLITE_OK) {
    return std::nullopt;
  }
  sql::StatementHandle statement(raw_statement);
  if (sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    return std::nullopt;
  }
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  const auto* text = sqlite3_column_text(statement.get(), 0);
  if (!text) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text));
}

}  // namespace orvane::keys
