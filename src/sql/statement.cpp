#include "sql/statement.h"

#include <cstdint>

#include "sql/parameters.h"
#include "sql/row_json.h"

namespace orvane::sql {
namespace {

bool only_whitespace_or_comments(sqlite3* db, const char* tail, const char* end) {
  if (tail == end) return true;
  sqlite3_stmt* raw = nullptr;
  // Preparing the rest yields no statement exactly when nothing but
  // whitespace and comments is left.
  const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, nullptr);
  StatementHandle rest(raw);
  return rc == SQLITE_OK && rest == nullptr;
}

// Steps to completion, handing each row to `on_row`.
template <class OnRow>
Status step_all(sqlite3* db, sqlite3_stmt* statement, OnRow&& on_row) {
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return fail(last_error(db));
    on_row();
  }
}

Result<StatementHandle> prepare_and_bind(sqlite3* db, std::string_view query, const nlohmann::json& values,
                                         HeldBindings* held) {
  auto statement = prepare_single(db, query);
  if (!statement) return statement;
  if (auto bound = bind_parameters(statement->get(), values, held); !bound) return fail(bound.error());
  return statement;
}

}  // namespace

Result<StatementHandle> prepare_single(sqlite3* db, std::string_view query) {
  if (query.size() > static_cast<size_t>(INT32_MAX)) return fail("query is too long");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, query.data(), static_cast<int>(query.size()), &raw, &tail);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK) return fail(last_error(db));
  if (statement == nullptr) return fail("query holds no SQL statement");
  if (!only_whitespace_or_comments(db, tail, query.data() + query.size())) {
    return fail("query holds more than one SQL statement; send them one at a time");
  }
  return statement;
}

Result<nlohmann::json> run_execute(sqlite3* db, std::string_view query, const nlohmann::json& values,
                                   HeldBindings* held) {
  auto statement = prepare_and_bind(db, query, values, held);
  if (!statement) return fail(statement.error());
  const sqlite3_int64 changes_before = sqlite3_total_changes64(db);
  if (auto done = step_all(db, statement->get(), [] {}); !done) return fail(done.error());
  // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE,
  // so a statement of another kind would report a stale count: it changed no
  // row when the running total did not move. Both are read under the caller's
  // exclusive hold, before any other statement can overwrite them.
  const bool changed = sqlite3_total_changes64(db) != changes_before;
  return nlohmann::json::array(
      {static_cast<int64_t>(changed ? sqlite3_changes64(db) : 0), static_cast<int64_t>(sqlite3_last_insert_rowid(db))});
}

Result<nlohmann::json> run_select(sqlite3* db, std::string_view query, const nlohmann::json& values,
                                  HeldBindings* held) {
  auto statement = prepare_and_bind(db, query, values, held);
  if (!statement) return fail(statement.error());
  const auto names = column_names(statement->get());
  auto rows = nlohmann::json::array();
  auto done = step_all(db, statement->get(), [&] { rows.push_back(row_object(statement->get(), names)); });
  if (!done) return fail(done.error());
  return rows;
}

Status run_script(sqlite3* db, const char* text) {
  char* message = nullptr;
  if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string error = message ? message : last_error(db);
    sqlite3_free(message);
    return fail(error);
  }
  return {};
}

}  // namespace orvane::sql
