// contains_text(haystack, needle): the history search's matching rule as an
// SQL function on every connection the bridge opens.
#pragma once

#include <string_view>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// True when `needle` occurs in `haystack`, ASCII letters compared without
// regard to case and every other byte exactly: LIKE '%needle%' without its
// wildcards, so a search for "100%" or "a_b" finds those characters. Runs
// at memchr speed, which is what keeps a search over thousands of long texts
// within a few milliseconds.
bool contains_text(std::string_view haystack, std::string_view needle);

// Registers contains_text as a deterministic two-argument SQL function.
Status register_text_search(sqlite3* db);

}  // namespace orvane::sql
