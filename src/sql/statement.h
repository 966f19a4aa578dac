// Running one statement from the page on an open connection. The caller owns
// the connection exclusively for the duration of the call.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "sql/parameters.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Prepares exactly one statement. Trailing whitespace and comments are
// allowed; a second statement is an error rather than being silently dropped.
Result<StatementHandle> prepare_single(sqlite3* db, std::string_view query);

// Runs statements that bind nothing and answer nothing (a transaction's
// BEGIN and COMMIT, a script of the core's own).
Status run_script(sqlite3* db, const char* text);

// Answers [rowsAffected, lastInsertId].
Result<nlohmann::json> run_execute(sqlite3* db, std::string_view query, const nlohmann::json& values,
                                   HeldBindings* held = nullptr);

// Answers an array of row objects keyed by column name.
Result<nlohmann::json> run_select(sqlite3* db, std::string_view query, const nlohmann::json& values,
                                  HeldBindings* held = nullptr);

}  // namespace orvane::sql
