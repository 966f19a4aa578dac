// The history table as the command line reads it, straight from the
// database file (it writes through history/history_rules.h). Columns are always named, never taken by position, so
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
  // The application it was copied from, where that is known.
  std::optional<std::string> source_app;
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

// The HTML kept beside a formatted text; nothing when it has none (or the
// database predates the formats table).
std::optional<std::string> entry_html(sqlite3* db, int64_t id);

}  // namespace orvane::cli
