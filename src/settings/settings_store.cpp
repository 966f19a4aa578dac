/*
 * Reads and writes rows of the SQLite settings table, either on a connection the caller already
 * holds or through SettingsStore, which opens the database file under the config directory afresh
 * on every call. Reads open it read-only and treat a missing file or a missing table as holding no
 * row. Writes go through the writable-history opener, which may create the file. get_or_default
 * puts the key table's defaults under get.
 */
#include "settings/settings_store.h"

#include <sqlite3.h>

#include "schema/writable_history.h"
#include "settings/setting_keys.h"
#include "sql/config_dir.h"
#include "sql/read_only_database.h"

namespace orvane::settings {
namespace {

// The raw statement goes straight into a handle, so it is finalized on every return path. A
// prepare failure carries the connection's last error message.
Result<sql::StatementHandle> prepare(sqlite3* db, const char* text) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, text, -1, &raw, nullptr) != SQLITE_OK) return fail(sql::last_error(db));
  return sql::StatementHandle(raw);
}

Status bind_text(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
  // The length is passed explicitly, so the view needs no NUL terminator, and SQLITE_TRANSIENT
  // makes SQLite copy the bytes before this returns.
  if (sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return {};
}

}  // namespace

Result<std::optional<std::string>> read_setting(sqlite3* db, std::string_view key) {
  auto statement = prepare(db, "SELECT value FROM settings WHERE key = ?1");
  if (!statement) {
    // A database nothing has migrated yet.
    if (statement.error().starts_with("no such table")) return std::optional<std::string>{};
    return fail(statement.error());
  }
  if (auto bound = bind_text(db, statement->get(), 1, key); !bound) return fail(bound.error());
  const int step = sqlite3_step(statement->get());
  // No row means an empty optional, which callers can tell apart from a stored empty string.
  if (step == SQLITE_DONE) return std::optional<std::string>{};
  if (step != SQLITE_ROW) return fail(sql::last_error(db));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement->get(), 0));
  const int bytes = sqlite3_column_bytes(statement->get(), 0);
  // A NULL value comes back as a null pointer and is read as a present, empty string.
  return std::optional<std::string>(text ? std::string(text, static_cast<size_t>(bytes)) : std::string());
}

Status write_setting(sqlite3* db, std::string_view key, std::string_view value) {
  auto statement = prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  if (!statement) return fail(statement.error());
  if (auto bound = bind_text(db, statement->get(), 1, key); !bound) return bound;
  if (auto bound = bind_text(db, statement->get(), 2, value); !bound) return bound;
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sql::last_error(db));
  return {};
}

SettingsStore::SettingsStore(const std::filesystem::path& config_dir) : database_(sql::database_file(config_dir)) {}

Result<std::optional<std::string>> SettingsStore::get(std::string_view key) const {
  auto db = sql::open_read_only_database(database_);
  if (!db) return fail(db.error());
  // The open succeeded but found no file, as on a first start, so this is no row rather than an
  // error.
  if (!*db) return std::optional<std::string>{};
  return read_setting(db->value().get(), key);
}

Result<std::optional<std::string>> SettingsStore::get_or_default(std::string_view key) const {
  auto stored = get(key);
  // Errors and stored values, empty strings included, pass through unchanged. Only a missing row
  // falls back, e.g. history_limit with no row gives "500".
  if (!stored || *stored) return stored;
  if (auto fallback = default_value(key)) return std::optional<std::string>(std::string(*fallback));
  return std::optional<std::string>{};
}

Status SettingsStore::set(std::string_view key, std::string_view value) const {
  auto db = schema::open_writable_history(database_);
  if (!db) return fail(db.error());
  return write_setting(db->get(), key, value);
}

}  // namespace orvane::settings
