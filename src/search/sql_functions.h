// The search as SQL functions, registered on every connection that reads the
// history (the page's bridge and the command line), so both list the same
// entries in the same order:
//   search_rank(text, query)    0 no match, else the group (1 whole query,
//                               2 all words, 3 with typos); lower lists first
//   search_excerpt(text, query) JSON {"text", "marks"}: the part of a long
//                               text around its first match, marks in UTF-16
//   search_marks(text, query)   JSON [[begin, end], ...] over the whole text
//   is_single_link(text)        1 when the text is one URL, else 0
// A NULL text matches nothing (rank 0, no excerpt, no marks).
#pragma once

#include <sqlite3.h>

#include "shell/result.h"

namespace orvane::search {

Status register_search_functions(sqlite3* db);

}  // namespace orvane::search
