#include "cli/history_db.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "schema/migrations.h"
#include "search/history_search.h"
#include "search/sql_functions.h"
#include "sql/config_dir.h"
#include "sql/database_file.h"
#include "sql/migrator.h"
#include "sql/writable_database.h"

namespace orvane::cli {
namespace {

using sql::ConnectionHandle;
using sql::StatementHandle;

constexpr int64_t kDefaultHistoryLimit = 500;

Result<StatementHandle> prepare(sqlite3* db, std::string_view text) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return StatementHandle(statement);
}

Status run(sqlite3* db, const char* text) {
  char* message = nullptr;
  if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string error = message ? message : sql::last_error(db);
    sqlite3_free(message);
    return fail(error);
  }
  return {};
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::optional<std::string> column_optional_text(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return column_text(statement, column);
}

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The stored limit read as the page reads it: leading blanks, a sign, then
// decimal digits or 0x and hexadecimal ones. Nothing when it does not begin
// with a number; the page then keeps every row, and so do we.
std::optional<int64_t> leading_integer(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (end == text.data()) return std::nullopt;
  if (error == std::errc::result_out_of_range) value = INT64_MAX;
  return negative ? -value : value;
}

Result<std::optional<int64_t>> history_limit(sqlite3* db) {
  auto statement = prepare(db, "SELECT value FROM settings WHERE key = 'history_limit'");
  if (!statement) return fail(statement.error());
  const int step = sqlite3_step(statement->get());
  if (step == SQLITE_DONE) return std::optional<int64_t>(kDefaultHistoryLimit);
  if (step != SQLITE_ROW) return fail(sql::last_error(db));
  return leading_integer(column_text(statement->get(), 0));
}

Status trim_history(sqlite3* db) {
  auto limit = history_limit(db);
  if (!limit) return fail(limit.error());
  if (!*limit) return {};
  auto statement = prepare(db,
                           "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN (SELECT id FROM "
                           "clipboard_history WHERE is_pinned = 0 ORDER BY created_at DESC LIMIT ?1)");
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, **limit);
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sql::last_error(db));
  return {};
}

Result<int64_t> store_one(sqlite3* db, const Capture& capture) {
  auto found = prepare(db, "SELECT id FROM clipboard_history WHERE content_hash = ?1 LIMIT 1");
  if (!found) return fail(found.error());
  bind_text(found->get(), 1, capture.content_hash);
  const int step = sqlite3_step(found->get());
  if (step != SQLITE_ROW && step != SQLITE_DONE) return fail(sql::last_error(db));
  if (step == SQLITE_ROW) {
    const int64_t id = sqlite3_column_int64(found->get(), 0);
    auto update = prepare(db,
                          "UPDATE clipboard_history SET content = ?1, preview = ?2, created_at = datetime('now', "
                          "'localtime') WHERE id = ?3");
    if (!update) return fail(update.error());
    bind_text(update->get(), 1, capture.content);
    if (capture.preview) bind_text(update->get(), 2, *capture.preview);
    sqlite3_bind_int64(update->get(), 3, id);
    if (sqlite3_step(update->get()) != SQLITE_DONE) return fail(sql::last_error(db));
    return id;
  }
  auto insert = prepare(db,
                        "INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES (?1, "
                        "?2, ?3, ?4)");
  if (!insert) return fail(insert.error());
  bind_text(insert->get(), 1, capture.content);
  bind_text(insert->get(), 2, capture.content_type);
  if (capture.preview) bind_text(insert->get(), 3, *capture.preview);
  bind_text(insert->get(), 4, capture.content_hash);
  if (sqlite3_step(insert->get()) != SQLITE_DONE) return fail(sql::last_error(db));
  return sqlite3_last_insert_rowid(db);
}

Result<bool> change_one(sqlite3* db, const char* text, int64_t id, std::optional<int64_t> value = std::nullopt) {
  auto statement = prepare(db, text);
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, id);
  if (value) sqlite3_bind_int64(statement->get(), 2, *value);
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sql::last_error(db));
  return sqlite3_changes(db) > 0;
}

}  // namespace

Result<std::optional<ConnectionHandle>> open_for_reading(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::optional<ConnectionHandle>();
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  ConnectionHandle db(raw);
  if (opened != SQLITE_OK) return fail(raw ? sql::last_error(raw) : std::string(sqlite3_errstr(opened)));
  sqlite3_busy_timeout(db.get(), static_cast<int>(sql::kBusyTimeout.count()));
  if (auto registered = search::register_search_functions(db.get()); !registered) return fail(registered.error());
  return std::optional<ConnectionHandle>(std::move(db));
}

Result<ConnectionHandle> open_for_writing(const std::filesystem::path& file) {
  const auto all = schema::migrations();
  const auto it = all.find(schema::kDatabaseUrl);
  return sql::open_writable_database(file, it == all.end() ? std::vector<sql::Migration>{} : it->second);
}

Result<std::vector<ListedEntry>> list_entries(sqlite3* db, const std::string& query, std::optional<int64_t> limit,
                                              bool whole_text) {
  // An image's size sits in its PNG header: the first 32 base64 characters
  // hold the first 24 bytes, width and height included.
  const std::string head = whole_text ? "content" : fmt::format("substr(content, 1, {})", kListedCodePoints);
  const std::string columns = fmt::format(
      "id, content_type, CASE WHEN content_type = 'image' THEN substr(content, 1, 32) ELSE {} END, preview, "
      "content_hash, is_pinned, created_at",
      head);
  // A query searches as the panel does (search/history_search.h).
  const std::string text =
      query.empty()
          ? fmt::format("SELECT {} FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT ?1",
                        columns)
          : search::search_statement(db, columns, "?2", "?1");
  auto statement = prepare(db, text);
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, limit.value_or(-1));
  if (!query.empty()) bind_text(statement->get(), 2, query);
  std::vector<ListedEntry> entries;
  int step;
  while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
    sqlite3_stmt* row = statement->get();
    entries.push_back(ListedEntry{
        .id = sqlite3_column_int64(row, 0),
        .content_type = column_text(row, 1),
        .head = column_text(row, 2),
        .preview = column_optional_text(row, 3),
        .content_hash = column_text(row, 4),
        .is_pinned = sqlite3_column_int64(row, 5),
        .created_at = column_text(row, 6),
    });
  }
  if (step != SQLITE_DONE) return fail(sql::last_error(db));
  return entries;
}

Result<std::optional<FullEntry>> find_entry(sqlite3* db, int64_t id) {
  auto statement = prepare(db, "SELECT id, content_type, content FROM clipboard_history WHERE id = ?1");
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, id);
  const int step = sqlite3_step(statement->get());
  if (step == SQLITE_DONE) return std::optional<FullEntry>();
  if (step != SQLITE_ROW) return fail(sql::last_error(db));
  return std::optional<FullEntry>(FullEntry{.id = sqlite3_column_int64(statement->get(), 0),
                                            .content_type = column_text(statement->get(), 1),
                                            .content = column_text(statement->get(), 2)});
}

Result<std::vector<int64_t>> store_captures(sqlite3* db, const std::vector<Capture>& captures) {
  if (auto begun = run(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  std::vector<int64_t> ids;
  auto stored = [&]() -> Status {
    for (const Capture& capture : captures) {
      auto id = store_one(db, capture);
      if (!id) return fail(id.error());
      ids.push_back(*id);
    }
    return trim_history(db);
  }();
  if (!stored) {
    (void)run(db, "ROLLBACK");
    return fail(stored.error());
  }
  if (auto committed = run(db, "COMMIT"); !committed) {
    (void)run(db, "ROLLBACK");
    return fail(committed.error());
  }
  return ids;
}

Status store_setting(sqlite3* db, std::string_view key, std::string_view value) {
  auto statement = prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  if (!statement) return fail(statement.error());
  bind_text(statement->get(), 1, std::string(key));
  bind_text(statement->get(), 2, std::string(value));
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sql::last_error(db));
  return {};
}

Result<bool> set_pinned(sqlite3* db, int64_t id, bool pinned) {
  return change_one(db, "UPDATE clipboard_history SET is_pinned = ?2 WHERE id = ?1", id, pinned ? 1 : 0);
}

Result<bool> delete_entry(sqlite3* db, int64_t id) {
  return change_one(db, "DELETE FROM clipboard_history WHERE id = ?1", id);
}

Result<bool> move_to_top(sqlite3* db, int64_t id) {
  return change_one(db, "UPDATE clipboard_history SET created_at = datetime('now', 'localtime') WHERE id = ?1", id);
}

}  // namespace orvane::cli
