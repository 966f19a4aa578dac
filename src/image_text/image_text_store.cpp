/*
 * Gives the image reader its own connection to a history file that already exists; open() never
 * creates one and returns nothing, not an error, while the file or its image_text table is
 * missing. next_unread() picks the newest image entry without an image_text row, and store_text()
 * or store_failure() writes that row, which drops the entry from the next pick. Statements are
 * prepared on each call and finalized when they leave scope.
 */
#include "image_text/image_text_store.h"

#include <string_view>

namespace orvane::image_text {
namespace {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A writer (the page, the command line) holds the lock for milliseconds.
constexpr int kBusyTimeoutMs = 5000;

Result<Statement> prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  // Wrapped before rc is checked, so whatever SQLite handed back is finalized on every path;
  // finalizing a null statement does nothing.
  Statement statement(raw);
  if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
  return statement;
}

std::string column_text(sqlite3_stmt* statement, int column) {
  // A NULL column gives a null pointer and so an empty string; the byte count keeps text with
  // embedded zero bytes whole.
  const auto* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

void bind_optional(sqlite3_stmt* statement, int index, const std::optional<std::string>& value) {
  if (value) {
    // SQLITE_TRANSIENT has SQLite copy the text at once, so the binding does not depend on how
    // long `value` lives.
    sqlite3_bind_text(statement, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(statement, index);
  }
}

}  // namespace

Result<std::optional<ImageTextStore>> ImageTextStore::open(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::optional<ImageTextStore>();
  sqlite3* raw = nullptr;
  // Read-write without SQLITE_OPEN_CREATE: a missing file is never created here.
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, Close> db(raw);
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  auto table = prepare(db.get(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'image_text'");
  if (!table) return fail(table.error());
  const int step = sqlite3_step(table->get());
  // A file without the image_text table has nothing to read, which is not a failure.
  if (step == SQLITE_DONE) return std::optional<ImageTextStore>();
  if (step != SQLITE_ROW) return fail(sqlite3_errmsg(db.get()));
  table->reset();
  return std::optional<ImageTextStore>(ImageTextStore(std::move(db)));
}

Result<bool> ImageTextStore::enabled() {
  auto statement = prepare(db_.get(), "SELECT value FROM settings WHERE key = ?1");
  if (!statement) return fail(statement.error());
  sqlite3_bind_text(statement->get(), 1, kFindTextInImagesKey, -1, SQLITE_STATIC);
  const int step = sqlite3_step(statement->get());
  // With no row for the key the setting counts as on.
  if (step == SQLITE_DONE) return true;
  if (step != SQLITE_ROW) return fail(sqlite3_errmsg(db_.get()));
  // Only the exact text 'true' turns it on; 'TRUE' or '1' read as off.
  return column_text(statement->get(), 0) == "true";
}

Result<std::optional<UnreadImage>> ImageTextStore::next_unread() {
  // The id first: sorting with the content in the row would read every
  // screenshot.
  auto pick = prepare(db_.get(),
                      "SELECT id FROM clipboard_history WHERE content_type = 'image'"
                      " AND NOT EXISTS (SELECT 1 FROM image_text WHERE image_text.entry_id = clipboard_history.id)"
                      " ORDER BY created_at DESC, id DESC LIMIT 1");
  if (!pick) return fail(pick.error());
  int step = sqlite3_step(pick->get());
  if (step == SQLITE_DONE) return std::optional<UnreadImage>();
  if (step != SQLITE_ROW) return fail(sqlite3_errmsg(db_.get()));
  const int64_t id = sqlite3_column_int64(pick->get(), 0);
  // Finalizes the first query before the content is fetched by id.
  pick->reset();
  auto read = prepare(db_.get(), "SELECT content FROM clipboard_history WHERE id = ?1");
  if (!read) return fail(read.error());
  sqlite3_bind_int64(read->get(), 1, id);
  step = sqlite3_step(read->get());
  if (step == SQLITE_DONE) return std::optional<UnreadImage>();  // deleted in between; the next pass looks again
  if (step != SQLITE_ROW) return fail(sqlite3_errmsg(db_.get()));
  return std::optional<UnreadImage>(UnreadImage{.id = id, .content = column_text(read->get(), 0)});
}

Status ImageTextStore::store(int64_t id, const std::optional<std::string>& text,
                             const std::optional<std::string>& failure) {
  // Only while the entry is still there: a deleted one leaves no orphan.
  auto statement = prepare(db_.get(),
                           "INSERT OR REPLACE INTO image_text (entry_id, text, failure)"
                           " SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM clipboard_history WHERE id = ?1)");
  if (!statement) return fail(statement.error());
  sqlite3_bind_int64(statement->get(), 1, id);
  bind_optional(statement->get(), 2, text);
  bind_optional(statement->get(), 3, failure);
  // When the entry has been deleted the SELECT yields no row, the insert still ends with
  // SQLITE_DONE, and the call succeeds with nothing written.
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return fail(sqlite3_errmsg(db_.get()));
  return {};
}

// Text and failure exclude each other: each call writes NULL in the other column.
Status ImageTextStore::store_text(int64_t id, const std::string& text) { return store(id, text, std::nullopt); }
Status ImageTextStore::store_failure(int64_t id, const std::string& why) { return store(id, std::nullopt, why); }

}  // namespace orvane::image_text
