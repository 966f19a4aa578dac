/*
 * Reads the "keep history for" setting as a whole number of days and deletes the unpinned history
 * rows stamped before now minus that many days. remove_expired asks keep_for_days, which reads the
 * setting row and passes its text to parse_keep_for_days, so any value that is not a positive
 * count turns the deletion off.
 */
#include "history/keep_for.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>

#include "settings/setting_keys.h"
#include "settings/settings_store.h"

namespace orvane::history {

// "30" gives 30, while "forever", an empty value, trailing text such as "7d", a leading plus, zero
// or a negative count give nothing and so delete nothing.
std::optional<int64_t> parse_keep_for_days(std::string_view stored) {
  if (stored.empty() || stored == kKeepForever) return std::nullopt;
  int64_t days = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), days);
  if (error != std::errc() || end != stored.data() + stored.size() || days <= 0) return std::nullopt;
  return days;
}

Result<std::optional<int64_t>> keep_for_days(sqlite3* db) {
  auto stored = settings::read_setting(db, settings::kKeepHistoryFor);
  if (!stored) return fail(stored.error());
  if (!*stored) return std::optional<int64_t>();
  return parse_keep_for_days(**stored);
}

Result<int64_t> remove_expired(sqlite3* db) {
  auto days = keep_for_days(db);
  if (!days) return fail(days.error());
  if (!*days) return int64_t{0};
  // The stamps are datetime('now', 'localtime') text, which sorts as time.
  sqlite3_stmt* raw = nullptr;
  const char* text =
      "DELETE FROM clipboard_history WHERE is_pinned = 0 AND created_at < datetime('now', 'localtime', ?1)";
  if (sqlite3_prepare_v2(db, text, -1, &raw, nullptr) != SQLITE_OK) return fail(sql::last_error(db));
  const sql::StatementHandle statement(raw);
  // For 30 days the modifier is "-30 days", so the cutoff is the local time thirty days ago.
  const std::string modifier = "-" + std::to_string(**days) + " days";
  sqlite3_bind_text(raw, 1, modifier.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_DONE) return fail(sql::last_error(db));
  // sqlite3_changes counts the rows this DELETE removed.
  return int64_t{sqlite3_changes(db)};
}

}  // namespace orvane::history
