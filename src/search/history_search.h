// The history search as SQL, for every reader of the history: the command
// line uses these fragments, and the page's statements (ui/src/features/
// search/searchSql.ts) are the same text. A statement using them needs the
// functions of sql_functions.h on its connection.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace orvane::search {

// The text an entry is searched by: a text entry's content, an image's text
// read from it (NULL until read, or when it holds none). The image's own
// content is never read.
inline constexpr std::string_view kSearchedText =
    "CASE WHEN content_type = 'text' THEN content"
    " ELSE (SELECT text FROM image_text WHERE image_text.entry_id = clipboard_history.id) END";

// The same before the images' text table exists (a database the panel has
// not opened since an update, read by the command line).
inline constexpr std::string_view kSearchedTextWithoutImages = "CASE WHEN content_type = 'text' THEN content END";

// A search of clipboard_history on `db` returning `columns` (of
// clipboard_history), its query bound at `query_parameter` and its limit at
// `limit_parameter` (for example "?2", "?1"): matching rows by group (the
// whole query as typed, then every word, then words with a typo), within a
// group pinned first, then newest first, as the listing. The inner query
// ranks every row once (LIMIT -1 keeps SQLite from copying the rank's
// expression into both WHERE and ORDER BY), newest id first: the limited
// sort then keeps most of the first rows it meets and drops each later match
// with one comparison, where oldest first made every match replace one
// (2 ms of 7 with 5000 matches). It keeps only ids, so the columns are read
// for the rows within the limit only.
std::string search_statement(sqlite3* db, std::string_view columns, std::string_view query_parameter,
                             std::string_view limit_parameter);

// The same for a database known to have (or not) the images' text table.
std::string search_statement_text(std::string_view columns, std::string_view query_parameter,
                                  std::string_view limit_parameter, bool with_image_text = true);

}  // namespace orvane::search
