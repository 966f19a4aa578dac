// The history table as the command line reads and writes it, straight in
// the database file. Columns are always named, never taken by position, so
// a schema that moves them keeps working.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::cli {

struct ListedEntry {
  int64_t id = 0;
  std::string content_type;
  // A text's first kListedCodePoints code points (or all of it when asked),
  // or the first characters of an image's base64, enough for its size.
  std::string head;
  std::optional<std::string> preview;
  std::string content_hash;
  int64_t is_pinned = 0;
  std::string created_at;
};

struct FullEntry {
  int64_t id = 0;
  std::string content_type;
  std::string content;
};

// Code points of a text the plain listing shows.
inline constexpr int kListedCodePoints = 200;

// Opens the file read-only; nothing when it does not exist yet (an empty
// history). Never creates or changes anything.
Result<std::optional<sql::ConnectionHandle>> open_for_reading(const std::filesystem::path& file);

// Opens the file for writing, creating it and its schema when missing.
Result<sql::ConnectionHandle> open_for_writing(const std::filesystem::path& file);

// Pinned first, newest first; a query keeps text rows that contain it
// (letter case of ASCII ignored, no wildcards). `whole_text` reads texts in
// full rather than their head.
Result<std::vector<ListedEntry>> list_entries(sqlite3* db, const std::string& query, std::optional<int64_t> limit,
                                              bool whole_text);

Result<std::optional<FullEntry>> find_entry(sqlite3* db, int64_t id);

struct Capture {
  std::string content;
  std::string content_type;  // "text" or "image"
  std::optional<std::string> preview;
  std::string content_hash;
};

// Stores captures as the page stores one: the row with the same hash is
// refreshed and moved to the top, a new one inserted; then the unpinned
// history is trimmed to the history_limit setting. All in one transaction
// taken with the write lock. Answers the ids, in order.
Result<std::vector<int64_t>> store_captures(sqlite3* db, const std::vector<Capture>& captures);

// Stores a setting (INSERT OR REPLACE), for the next start to read.
Status store_setting(sqlite3* db, std::string_view key, std::string_view value);

// Each answers whether the entry existed.
Result<bool> set_pinned(sqlite3* db, int64_t id, bool pinned);
Result<bool> delete_entry(sqlite3* db, int64_t id);
Result<bool> move_to_top(sqlite3* db, int64_t id);

}  // namespace orvane::cli
