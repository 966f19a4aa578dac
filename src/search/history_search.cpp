/*
 * Builds the SQL of the history search and nests it in three levels. The innermost ranks every row
 * with search_rank over the entry's searched text. The middle one keeps rows ranked above zero,
 * sorts them and applies the limit. The outer one joins the kept ids back to clipboard_history to
 * read the requested columns. search_statement first asks the connection whether image_text
 * exists, so images are searched only when it does.
 */
#include "search/history_search.h"

#include <fmt/format.h>

#include <memory>

namespace orvane::search {
namespace {

// A deleter that finalizes the statement on every return path, including a failed prepare that
// leaves the pointer null.
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A file that cannot even be asked is searched without images; the search
// statement itself then reports what is wrong.
bool has_image_text_table(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(
      db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'image_text'", -1, &raw, nullptr);
  const std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  // A failed prepare or no row both give false, so the search runs without image text.
  return prepared == SQLITE_OK && sqlite3_step(statement.get()) == SQLITE_ROW;
}

}  // namespace

std::string search_statement(sqlite3* db, std::string_view columns, std::string_view query_parameter,
                             std::string_view limit_parameter) {
  return search_statement_text(columns, query_parameter, limit_parameter, has_image_text_table(db));
}

std::string search_statement_text(std::string_view columns, std::string_view query_parameter,
                                  std::string_view limit_parameter, bool with_image_text) {
  const std::string_view searched = with_image_text ? kSearchedText : kSearchedTextWithoutImages;
  const std::string ranked = fmt::format(
      "SELECT id AS found_id, is_pinned AS found_pinned, created_at AS found_at, search_rank({}, {}) AS match_rank "
      "FROM clipboard_history ORDER BY id DESC LIMIT -1",
      searched, query_parameter);
  const std::string found = fmt::format(
      "SELECT found_id, match_rank FROM ({}) WHERE match_rank > 0 "
      "ORDER BY match_rank, found_pinned DESC, found_at DESC, found_id DESC LIMIT {}",
      ranked, limit_parameter);
  // Sorts again by the same keys, because a join does not keep the order of its subquery's rows.
  return fmt::format(
      "SELECT {} FROM ({}) AS found JOIN clipboard_history ON clipboard_history.id = found.found_id "
      "ORDER BY found.match_rank, is_pinned DESC, created_at DESC, id DESC",
      columns, found);
}

}  // namespace orvane::search
