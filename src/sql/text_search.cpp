/*
 * Registers the SQL function contains_text on a connection, then hands off to the search module to
 * register its own functions. The callback returns NULL for a NULL argument. Otherwise it reads
 * both arguments as UTF-8 text with their byte counts and answers 1 or 0 from the shared substring
 * test.
 */
#include "sql/text_search.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "search/sql_functions.h"

namespace orvane::sql {
namespace {

// SQLite callback for contains_text. The registration fixes the argument count at two, so args[0]
// and args[1] always exist here.
void contains_text_function(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // Text pointers first, then their byte counts, as SQLite asks.
  const auto* haystack = sqlite3_value_text(args[0]);
  const int haystack_bytes = sqlite3_value_bytes(args[0]);
  const auto* needle = sqlite3_value_text(args[1]);
  const int needle_bytes = sqlite3_value_bytes(args[1]);
  // Both values passed the NULL checks above, so a null pointer here means the conversion to text
  // failed. It is reported as out of memory rather than as a false match.
  if (haystack == nullptr || needle == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  // The lengths come from sqlite3_value_bytes, so a zero byte inside either text is compared like
  // any other byte and does not end the string.
  sqlite3_result_int(context,
                     contains_text({reinterpret_cast<const char*>(haystack), static_cast<size_t>(haystack_bytes)},
                                   {reinterpret_cast<const char*>(needle), static_cast<size_t>(needle_bytes)})
                         ? 1
                         : 0);
}

}  // namespace

// The function is flagged deterministic and innocuous, so SQLite may use it in indexes and schema
// expressions. If this registration fails, the search functions are not registered and the error
// carries SQLite's text for the code.
Status register_text_search(sqlite3* db) {
  const int rc =
      sqlite3_create_function_v2(db, "contains_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                 contains_text_function, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(std::string("cannot register contains_text: ") + sqlite3_errstr(rc));
  return search::register_search_functions(db);
}

}  // namespace orvane::sql
