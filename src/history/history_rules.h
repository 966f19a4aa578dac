// The history's rules, in one place for every writer outside the page: the
// command line today, sync later. They follow the page's data functions
// (ui/src/features/history/api.ts) exactly, and one table of cases
// (tests/history/rules_cases.json) runs against both.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::history {

// Without a history_limit row the history keeps this many unpinned rows.
inline constexpr int64_t kDefaultHistoryLimit = 500;

// The listing's order, which the trim keeps the head of: pinned first, then
// newest, and of rows stamped in the same second the later insert.
inline constexpr std::string_view kListingOrder = "ORDER BY is_pinned DESC, created_at DESC, id DESC";

// A stored limit read as the page reads it: leading blanks, a sign, then
// decimal digits or 0x and hexadecimal ones ("300abc" is 300, "0x20" is 32).
// Nothing when it does not begin with a number: the history is then kept
// whole.
std::optional<int64_t> parse_history_limit(std::string_view text);

// The limit in force: the stored one parsed, the default without a row.
Result<std::optional<int64_t>> history_limit(sqlite3* db);

// A content too large to hold twice in memory: `size` bytes that `read`
// hands over in order, filling as much of its buffer as it can and
// answering how much it filled (0 only at the end).
struct StreamedContent {
  uint64_t size = 0;
  std::function<Result<size_t>(std::span<char>)> read;
};

struct NewEntry {
  std::string content_type;  // "text" or "image" (base64 PNG)
  std::optional<std::string> preview;
  std::string content_hash;
  std::string content;                      // used unless `streamed` is set
  std::optional<StreamedContent> streamed;  // stored without a copy in memory
};

// Stores one entry as a capture is stored: the row holding the same hash is
// refreshed (content, preview, time moved to now; id and pin kept); else a
// row is inserted and the unpinned history trimmed to the limit. Answers
// the row's id. Runs inside the caller's transaction, if any.
Result<int64_t> upsert_entry(sqlite3* db, const NewEntry& entry);

// An entry as it merged from another device (sync): the row holding the
// same hash is refreshed (content, preview, and the time of the copy that
// merged, id and pin kept); else a row is inserted with that time and pin.
// Does not trim: the caller trims once it has stored what it merged.
struct MergedEntry {
  std::string content_type;
  std::optional<std::string> preview;
  std::string content_hash;
  std::string content;
  std::string created_at;  // as the column holds it: local "YYYY-MM-DD HH:MM:SS"
  bool pinned = false;     // for a new row
};
Result<int64_t> store_merged_entry(sqlite3* db, const MergedEntry& entry);

// Deletes the unpinned rows beyond the limit, in listing order.
Status trim_history(sqlite3* db);

// Stores the entries in order, all in one transaction taken with the write
// lock (so a concurrent writer is ordered, never lost); all or nothing.
Result<std::vector<int64_t>> store_entries(sqlite3* db, std::span<const NewEntry> entries);

// Each answers whether the entry existed.
Result<bool> set_pinned(sqlite3* db, int64_t id, bool pinned);
Result<bool> delete_entry(sqlite3* db, int64_t id);
// Stamps the entry with the current time, so it lists first among unpinned.
Result<bool> move_to_top(sqlite3* db, int64_t id);

}  // namespace orvane::history
