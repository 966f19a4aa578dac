#include "search/history_search.h"

#include <fmt/format.h>

#include <memory>

namespace orvane::search {
namespace {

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
  return prepared == SQLITE_OK && sqlite3_step(statement.get()) == SQLITE_ROW;
}

}  // namespace

std::string search_where_and_order(sqlite3* db, std::string_view query_parameter) {
  const std::string_view searched = has_image_text_table(db) ? kSearchedText : kSearchedTextWithoutImages;
  const std::string rank = fmt::format("search_rank({}, {})", searched, query_parameter);
  return fmt::format("WHERE {0} > 0 ORDER BY {0}, is_pinned DESC, created_at DESC, id DESC", rank);
}

}  // namespace orvane::search
