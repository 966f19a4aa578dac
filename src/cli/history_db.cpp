#include "cli/history_db.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "history/history_rules.h"
#include "schema/writable_history.h"
#include "search/history_search.h"
#include "search/sql_functions.h"
#include "sql/read_only_database.h"

namespace orvane::cli {
namespace {

using sql::ConnectionHandle;
using sql::StatementHandle;

Result<StatementHandle> prepare(sqlite3* db, std::string_view text) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
    return fail(sql::last_error(db));
  }
  return StatementHandle(statement);
}

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::optional<std::string> column_optional_text(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return column_text(statement, column);
}

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The first `count` code points of `bytes` (a lead byte starts each one, so
// a text that is not valid UTF-8 is cut somewhere sensible all the same).
std::string first_code_points(std::string bytes, size_t count) {
  size_t seen = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) continue;
    if (seen++ == count) {
      bytes.resize(at);
      break;
    }
  }
  return bytes;
}

// A file from before the source application was recorded has no table for
// it; its entries list with none.
bool has_entry_source_table(sqlite3* db) {
  auto statement = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'entry_source'");
  return statement && sqlite3_step(statement->get()) == SQLITE_ROW;
}

}  // namespace

Result<std::optional<ConnectionHandle>> open_for_reading(const std::filesystem::path& file) {
  auto opened = sql::open_read_only_database(file);
  if (!opened || !*opened) return opened;
  // A query searches as the panel does, through the same SQL functions.
  if (auto registered = search::register_search_functions((*opened)->get()); !registered) {
    return fail(registered.error());
  }
  return opened;
}

Result<ConnectionHandle> open_for_writing(const std::filesystem::path& file) {
  return schema::open_writable_history(file);
}

Result<std::vector<ListedEntry>> list_entries(sqlite3* db, const std::string& query, std::optional<int64_t> limit,
                                              bool whole_text) {
  // An image's size sits in its PNG header: the first 32 base64 characters
  // hold the first 24 bytes, width and height included.
  // A text's head is cut from its bytes, then to whole code points here:
  // SQLite's substr() on a text stops at a NUL, which would hide the rest.
  const std::string head =
      whole_text ? "content" : fmt::format("substr(CAST(content AS BLOB), 1, {})", kListedCodePoints * 4);
  const std::string columns = fmt::format(
      "id, content_type, CASE WHEN content_type = 'image' THEN substr(content, 1, 32) ELSE {} END, preview, "
      "content_hash, is_pinned, created_at, {}",
      head,
      has_entry_source_table(db) ? "(SELECT app FROM entry_source WHERE entry_source.entry_id = clipboard_history.id)"
                                 : "NULL");
  // A query searches as the panel does (search/history_search.h).
  const std::string text =
      query.empty() ? fmt::format("SELECT {} FROM clipboard_history {} LIMIT ?1", columns, history::kListingOrder)
                    : search::search_statement(db, columns, "?2", "?1");
  auto statement = prepare(db, text);
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, limit.value_or(-1));
  if (!query.empty()) bind_text(statement->get(), 2, query);
  std::vector<ListedEntry> entries;
  int step;
  while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
    sqlite3_stmt* row = statement->get();
    entries.push_back(ListedEntry{
        .id = sqlite3_column_int64(row, 0),
        .content_type = column_text(row, 1),
        .head = whole_text ? column_text(row, 2) : first_code_points(column_text(row, 2), kListedCodePoints),
        .preview = column_optional_text(row, 3),
        .content_hash = column_text(row, 4),
        .is_pinned = sqlite3_column_int64(row, 5),
        .created_at = column_text(row, 6),
        .source_app = column_optional_text(row, 7),
    });
  }
  if (step != SQLITE_DONE) return fail(sql::last_error(db));
  return entries;
}

Result<std::optional<FullEntry>> find_entry(sqlite3* db, int64_t id) {
  auto statement = prepare(db, "SELECT id, content_type, content FROM clipboard_history WHERE id = ?1");
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, id);
  const int step = sqlite3_step(statement->get());
  if (step == SQLITE_DONE) return std::optional<FullEntry>();
  if (step != SQLITE_ROW) return fail(sql::last_error(db));
  return std::optional<FullEntry>(FullEntry{.id = sqlite3_column_int64(statement->get(), 0),
                                            .content_type = column_text(statement->get(), 1),
                                            .content = column_text(statement->get(), 2)});
}

std::optional<std::string> entry_html(sqlite3* db, int64_t id) {
  auto statement = prepare(db, "SELECT data FROM entry_formats WHERE entry_id = ?1 AND target = 'text/html'");
  if (!statement) return std::nullopt;
  sqlite3_bind_int64(statement->get(), 1, id);
  if (sqlite3_step(statement->get()) != SQLITE_ROW) return std::nullopt;
  return column_text(statement->get(), 0);
}

}  // namespace orvane::cli
