/*
 * Wraps SQLite statements for the sync code. prepare turns a failure into the connection's error
 * message. Each bind returns the statement so calls chain. step maps row, done and error, and the
 * column readers read the current row. The local_value helpers keep named strings in sync_local.
 */
#include "sync/db_access.h"

#include "sql/statement.h"

namespace orvane::sync::db {

Result<Statement> Statement::prepare(sqlite3* db, std::string_view text) {
  sqlite3_stmt* raw = nullptr;
  // The explicit length means the view needs no terminating zero.
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return Statement(db, sql::StatementHandle(raw));
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point into a temporary.
  sqlite3_bind_text64(handle_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

// An empty optional binds NULL, never an empty string.
Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  if (text) return bind(index, std::string_view(*text));
  sqlite3_bind_null(handle_.get(), index);
  return *this;
}

Statement& Statement::bind(int index, int64_t number) {
  sqlite3_bind_int64(handle_.get(), index, number);
  return *this;
}

// Any other result code, including a busy database, becomes an error with the connection's last
// message.
Result<bool> Statement::step() {
  const int step = sqlite3_step(handle_.get());
  if (step == SQLITE_ROW) return true;
  if (step == SQLITE_DONE) return false;
  return fail(sql::last_error(db_));
}

Status Statement::run() {
  auto stepped = step();
  if (!stepped) return fail(stepped.error());
  return {};
}

std::string Statement::text(int column) const {
  // The column is read as a blob, so the bytes come back as stored, zero bytes included. A NULL or
  // empty value gives an empty string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle_.get(), column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(handle_.get(), column))) : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

// A NULL column reads as 0 under SQLite's conversions.
int64_t Statement::number(int column) const { return sqlite3_column_int64(handle_.get(), column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(handle_.get(), column) == SQLITE_NULL; }

Status exec(sqlite3* db, const char* text) { return sql::run_script(db, text); }

Result<std::optional<std::string>> local_value(sqlite3* db, std::string_view key) {
  auto statement = Statement::prepare(db, "SELECT value FROM sync_local WHERE key = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, key);
  auto row = statement->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(statement->text(0));
}

// Writing a key that already exists replaces its value.
Status set_local_value(sqlite3* db, std::string_view key, std::string_view value) {
  auto statement = Statement::prepare(db, "INSERT OR REPLACE INTO sync_local (key, value) VALUES (?1, ?2)");
  if (!statement) return fail(statement.error());
  return statement->bind(1, key).bind(2, value).run();
}

}  // namespace orvane::sync::db
