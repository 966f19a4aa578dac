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
inline constexpr std::string_view kSearchedTextWithoutImages =
    "CASE WHEN content_type = 'text' THEN content END";

// "WHERE … ORDER BY …" of a search of clipboard_history on `db` whose query
// is bound at `query_parameter` (for example "?2" or "$1"): matching rows by
// group (the whole query as typed, then every word, then words with a typo),
// and within a group pinned first, then newest first, as the listing.
std::string search_where_and_order(sqlite3* db, std::string_view query_parameter);

}  // namespace orvane::search
