/*
 * Holds the SQL steps that store and edit rows of clipboard_history. A new entry goes through
 * upsert: a row with the same content hash is refreshed in place, otherwise a row is inserted. A
 * streamed entry then has its content written by write_streamed_content, and only a newly inserted
 * row triggers a trim to the stored history limit. store_entries runs a batch of upserts inside
 * one immediate transaction and rolls back on the first failure. Merged entries, pinning, deletion
 * and moving to the top each run a single statement and report SQLite's last error when it fails.
 */
#include "history/history_rules.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <system_error>

#include <fmt/format.h>

#include "history/streamed_content.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "sql/statement.h"

namespace orvane::history {
namespace {

using sql::StatementHandle;

Result<StatementHandle> prepare(sqlite3* db, std::string_view text) {
  sqlite3_stmt* statement = nullptr;
  // Passing the view's length means the text need not end in a NUL.
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return StatementHandle(statement);
}

Status bind_text(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLITE_STATIC makes SQLite keep the pointer without copying. The bytes must therefore stay
  // alive until the statement has been stepped, which is why the streamed placeholder is owned by
  // the caller.
  if (sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return {};
}

Status bind_optional(sqlite3* db, sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
  if (!text) return sqlite3_bind_null(statement, index) == SQLITE_OK ? Status{} : fail(sql::last_error(db));
  return bind_text(db, statement, index, *text);
}

// Binds the content, or for a streamed one a placeholder of its length that
// costs no memory; `placeholder` must outlive the statement's step.
Status bind_content(sqlite3* db, sqlite3_stmt* statement, int index, const NewEntry& entry,
                    std::optional<ZeroText>& placeholder) {
  if (!entry.streamed) return bind_text(db, statement, index, entry.content);
  // The row first gets a placeholder of the streamed length. The real content is written into it
  // by id after the row exists, in upsert_entry.
  placeholder.emplace(entry.streamed->size);
  if (!placeholder->valid()) return fail("not enough memory to store the entry");
  return bind_text(db, statement, index, std::string_view(placeholder->data(), placeholder->size()));
}

Status step_done(sqlite3* db, sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) return fail(sql::last_error(db));
  return {};
}

Result<std::optional<int64_t>> find_by_hash(sqlite3* db, const std::string& hash) {
  // LIMIT 1 takes the first matching row, so only one row per hash is ever refreshed.
  auto found = prepare(db, "SELECT id FROM clipboard_history WHERE content_hash = ?1 LIMIT 1");
  if (!found) return fail(found.error());
  if (auto bound = bind_text(db, found->get(), 1, hash); !bound) return fail(bound.error());
  const int step = sqlite3_step(found->get());
  if (step == SQLITE_DONE) return std::optional<int64_t>();
  if (step != SQLITE_ROW) return fail(sql::last_error(db));
  return std::optional<int64_t>(sqlite3_column_int64(found->get(), 0));
}

Result<int64_t> refresh(sqlite3* db, int64_t id, const NewEntry& entry) {
  auto update = prepare(db,
                        "UPDATE clipboard_history SET content = ?1, preview = ?2, created_at = datetime('now', "
                        "'localtime') WHERE id = ?3");
  if (!update) return fail(update.error());
  std::optional<ZeroText> placeholder;
  if (auto bound = bind_content(db, update->get(), 1, entry, placeholder); !bound) return fail(bound.error());
  if (auto bound = bind_optional(db, update->get(), 2, entry.preview); !bound) return fail(bound.error());
  sqlite3_bind_int64(update->get(), 3, id);
  if (auto done = step_done(db, update->get()); !done) return fail(done.error());
  return id;
}

Result<int64_t> insert(sqlite3* db, const NewEntry& entry) {
  auto statement = prepare(db,
                           "INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES "
                           "(?1, ?2, ?3, ?4)");
  if (!statement) return fail(statement.error());
  std::optional<ZeroText> placeholder;
  if (auto bound = bind_content(db, statement->get(), 1, entry, placeholder); !bound) return fail(bound.error());
  if (auto bound = bind_text(db, statement->get(), 2, entry.content_type); !bound) return fail(bound.error());
  if (auto bound = bind_optional(db, statement->get(), 3, entry.preview); !bound) return fail(bound.error());
  if (auto bound = bind_text(db, statement->get(), 4, entry.content_hash); !bound) return fail(bound.error());
  if (auto done = step_done(db, statement->get()); !done) return fail(done.error());
  // The id is the rowid of the last insert on this connection, which is the statement just
  // stepped.
  return sqlite3_last_insert_rowid(db);
}

// Binds id to ?1 and, when given, value to ?2. The result is true when the statement changed at
// least one row, so an unknown id gives false rather than an error.
Result<bool> change_one(sqlite3* db, const char* text, int64_t id, std::optional<int64_t> value = std::nullopt) {
  auto statement = prepare(db, text);
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, id);
  if (value) sqlite3_bind_int64(statement->get(), 2, *value);
  if (auto done = step_done(db, statement->get()); !done) return fail(done.error());
  return sqlite3_changes(db) > 0;
}

}  // namespace

std::optional<int64_t> parse_history_limit(std::string_view text) {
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
  // On overflow, from_chars leaves value untouched, so it is set to the largest int64.
  // "99999999999999999999" gives INT64_MAX, and with a minus sign it gives -INT64_MAX.
  if (error == std::errc::result_out_of_range) value = INT64_MAX;
  return negative ? -value : value;
}

Result<std::optional<int64_t>> history_limit(sqlite3* db) {
  auto stored = settings::read_setting(db, settings::kHistoryLimit);
  if (!stored) return fail(stored.error());
  // A missing row means the default limit. A stored value that does not parse yields nothing, and
  // trim_history then keeps every row.
  if (!*stored) return std::optional<int64_t>(kDefaultHistoryLimit);
  return parse_history_limit(**stored);
}

Status trim_history(sqlite3* db) {
  auto limit = history_limit(db);
  if (!limit) return fail(limit.error());
  if (!*limit) return {};
  // A negative LIMIT is no limit to SQLite: the page's trim then keeps
  // every row, and so does this one.
  auto statement = prepare(db, fmt::format("DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN (SELECT "
                                           "id FROM clipboard_history WHERE is_pinned = 0 {} LIMIT ?1)",
                                           kListingOrder));
  if (!statement) return fail(statement.error());
  // Deletes each unpinned row outside the first limit unpinned rows in listing order. Pinned rows
  // are never deleted and do not count. Example: a limit of 3 with 5 unpinned and 2 pinned rows
  // deletes 2 rows and leaves 5. A limit of 0 deletes every unpinned row.
  sqlite3_bind_int64(statement->get(), 1, **limit);
  return step_done(db, statement->get());
}

Result<int64_t> upsert_entry(sqlite3* db, const NewEntry& entry) {
  auto existing = find_by_hash(db, entry.content_hash);
  if (!existing) return fail(existing.error());
  // A known hash refreshes that row instead of adding a duplicate.
  auto id = *existing ? refresh(db, **existing, entry) : insert(db, entry);
  if (!id) return id;
  if (entry.streamed) {
    if (auto written = write_streamed_content(db, *id, *entry.streamed); !written) return fail(written.error());
  }
  // Only a new row can push the count past the limit, so a refresh skips the trim.
  if (!*existing) {
    if (auto trimmed = trim_history(db); !trimmed) return fail(trimmed.error());
  }
  return id;
}

Result<int64_t> store_merged_entry(sqlite3* db, const MergedEntry& entry) {
  auto existing = find_by_hash(db, entry.content_hash);
  if (!existing) return fail(existing.error());
  // Unlike upsert_entry, this keeps the given created_at and neither trims nor writes streamed
  // content. An existing row keeps its type, hash and pin, and only a new row takes the entry's
  // pin.
  auto statement = *existing ? prepare(db,
                                       "UPDATE clipboard_history SET content = ?1, preview = ?2, created_at = ?3 "
                                       "WHERE id = ?4")
                             : prepare(db,
                                       "INSERT INTO clipboard_history (content, preview, created_at, content_type, "
                                       "content_hash, is_pinned) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!statement) return fail(statement.error());
  sqlite3_stmt* s = statement->get();
  if (auto bound = bind_text(db, s, 1, entry.content); !bound) return fail(bound.error());
  if (auto bound = bind_optional(db, s, 2, entry.preview); !bound) return fail(bound.error());
  if (auto bound = bind_text(db, s, 3, entry.created_at); !bound) return fail(bound.error());
  if (*existing) {
    sqlite3_bind_int64(s, 4, **existing);
  } else {
    if (auto bound = bind_text(db, s, 4, entry.content_type); !bound) return fail(bound.error());
    if (auto bound = bind_text(db, s, 5, entry.content_hash); !bound) return fail(bound.error());
    sqlite3_bind_int64(s, 6, entry.pinned ? 1 : 0);
  }
  if (auto done = step_done(db, s); !done) return fail(done.error());
  return *existing ? **existing : sqlite3_last_insert_rowid(db);
}

Result<std::vector<int64_t>> store_entries(sqlite3* db, std::span<const NewEntry> entries) {
  // IMMEDIATE takes the write lock at the start, so no other writer can change rows between this
  // batch's hash lookups and its writes.
  if (auto begun = sql::run_script(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  std::vector<int64_t> ids;
  // The lambda stops at the first failing entry. ids holds one id per stored entry, in the order
  // of entries.
  auto stored = [&]() -> Status {
    for (const NewEntry& entry : entries) {
      auto id = upsert_entry(db, entry);
      if (!id) return fail(id.error());
      ids.push_back(*id);
    }
    return {};
  }();
  if (!stored) {
    (void)sql::run_script(db, "ROLLBACK");
    return fail(stored.error());
  }
  if (auto committed = sql::run_script(db, "COMMIT"); !committed) {
    (void)sql::run_script(db, "ROLLBACK");
    return fail(committed.error());
  }
  return ids;
}

Result<bool> set_pinned(sqlite3* db, int64_t id, bool pinned) {
  // SQLite counts every row the UPDATE matches, so pinning an already pinned row still returns
  // true. Only an unknown id returns false.
  return change_one(db, "UPDATE clipboard_history SET is_pinned = ?2 WHERE id = ?1", id, pinned ? 1 : 0);
}

Result<bool> delete_entry(sqlite3* db, int64_t id) {
  return change_one(db, "DELETE FROM clipboard_history WHERE id = ?1", id);
}

Result<bool> move_to_top(sqlite3* db, int64_t id) {
  // Stamps created_at with the local time now, the same way a refresh does.
  return change_one(db, "UPDATE clipboard_history SET created_at = datetime('now', 'localtime') WHERE id = ?1", id);
}

}  // namespace orvane::history
