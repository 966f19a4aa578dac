// The history search's SQL functions on every connection the bridge opens:
// contains_text(haystack, needle), the substring test, and the word search
// of search/sql_functions.h.
#pragma once

#include <string_view>

#include "search/substring.h"
#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

using search::contains_text;

// Registers contains_text and the search functions on `db`.
Status register_text_search(sqlite3* db);

}  // namespace orvane::sql
