// Small helpers over SQLite for the sync's own statements: each error is a
// message, each statement has one owner.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sync::db {

class Statement {
 public:
  static Result<Statement> prepare(sqlite3* db, std::string_view text);

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind(int index, int64_t number);
  // SQLITE_ROW → true, SQLITE_DONE → false, else the error.
  Result<bool> step();
  Status run();  // steps once, expecting no row

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  int64_t number(int column) const;
  bool is_null(int column) const;

 private:
  Statement(sqlite3* db, sql::StatementHandle handle) : db_(db), handle_(std::move(handle)) {}
  sqlite3* db_;
  sql::StatementHandle handle_;
};

Status exec(sqlite3* db, const char* text);

// The local value stored under `key` in sync_local.
Result<std::optional<std::string>> local_value(sqlite3* db, std::string_view key);
Status set_local_value(sqlite3* db, std::string_view key, std::string_view value);

}  // namespace orvane::sync::db
