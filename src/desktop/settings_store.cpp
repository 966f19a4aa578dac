/*
 * Reads and writes single rows of the settings table in orvane.db under the given directory. Every
 * call opens and closes its own connection, so calls share no state. A read opens the file
 * read-only and gives no value when the file, the table or the row is missing. A write opens the
 * file through the writable-database helper, handing it this database's migration list, and then
 * stores the row.
 */
#include "desktop/settings_store.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "schema/migrations.h"
#include "sql/config_dir.h"
#include "sql/database_file.h"
#include "sql/migrator.h"
#include "sql/sqlite_handles.h"
#include "sql/writable_database.h"

namespace orvane::desktop {
namespace {

constexpr const char* kDatabaseFile = "orvane.db";

Result<sql::StatementHandle> prepare(sqlite3* db, const char* text) {
  sqlite3_stmt* raw = nullptr;
  // A length of -1 makes SQLite read the statement text up to its terminating NUL.
  if (sqlite3_prepare_v2(db, text, -1, &raw, nullptr) != SQLITE_OK) return fail(sql::last_error(db));
  return sql::StatementHandle(raw);
}

Status bind_text(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
  // stepped.
  if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return {};
}

}  // namespace

SettingsStore::SettingsStore(const std::filesystem::path& config_dir) : database_(config_dir / kDatabaseFile) {}

Result<std::optional<std::string>> SettingsStore::get(std::string_view key) const {
  std::error_code error;
  // Checking first keeps a read from creating the file. A check that itself fails also makes
  // exists return false, so the read gives no value.
  if (!std::filesystem::exists(database_, error)) return std::optional<std::string>{};

  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(database_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // The handle is wrapped before the status is checked. SQLite returns a connection even on most
  // failed opens and a null one only when out of memory, which is why the message below falls back
  // to that text.
  sql::ConnectionHandle db(raw);
  if (opened != SQLITE_OK) {
    return fail(fmt::format("cannot open {}: {}", database_.string(), raw ? sql::last_error(raw) : "out of memory"));
  }
  // Waits up to kBusyTimeout while another connection holds the database, rather than failing at
  // once.
  sqlite3_busy_timeout(db.get(), static_cast<int>(sql::kBusyTimeout.count()));

  // A database the page has not migrated yet has no settings table.
  auto statement = prepare(db.get(), "SELECT value FROM settings WHERE key = ?1");
  if (!statement) {
    // The missing table is recognised only by the prefix of SQLite's error text.
    if (statement.error().starts_with("no such table")) return std::optional<std::string>{};
    return fail(statement.error());
  }
  if (auto bound = bind_text(db.get(), statement->get(), 1, key); !bound) return fail(bound.error());
  const int step = sqlite3_step(statement->get());
  // Done on the first step means no row has this key.
  if (step == SQLITE_DONE) return std::optional<std::string>{};
  if (step != SQLITE_ROW) return fail(sql::last_error(db.get()));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement->get(), 0));
  // A NULL value gives a null pointer, which reads as an empty string rather than as a missing
  // row.
  return std::optional<std::string>(text ? text : "");
}

Status SettingsStore::set(std::string_view key, std::string_view value) const {
  const sql::MigrationList migrations = schema::migrations();
  // When the database URL has no migrations listed, an empty list is passed.
  const auto found = migrations.find(std::string(schema::kDatabaseUrl));
  auto db =
      sql::open_writable_database(database_, found == migrations.end() ? std::vector<sql::Migration>{} : found->second);
  if (!db) return fail(db.error());
  // With OR REPLACE, a uniqueness conflict removes the old row and stores the new one instead of
  // failing.
  auto statement = prepare(db->get(), "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  if (!statement) return fail(statement.error());
  if (auto bound = bind_text(db->get(), statement->get(), 1, key); !bound) return bound;
  if (auto bound = bind_text(db->get(), statement->get(), 2, value); !bound) return bound;
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sql::last_error(db->get()));
  return {};
}

}  // namespace orvane::desktop
