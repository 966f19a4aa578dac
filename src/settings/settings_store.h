// The settings table, read and written the one way: by the core's desktop
// settings, the shortcut read at start and the command line. The page's
// own reads and writes go through the SQL bridge to the same rows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::settings {

// On a connection the caller already holds (inside its transaction, say).
// A database without a settings table yet reads as holding no rows.
Result<std::optional<std::string>> read_setting(sqlite3* db, std::string_view key);
Status write_setting(sqlite3* db, std::string_view key, std::string_view value);

class SettingsStore {
 public:
  // The directory holding the database (see sql::default_config_dir()).
  explicit SettingsStore(const std::filesystem::path& config_dir);

  // The stored value; nothing when the row or the whole database is missing
  // (a first start, before anything was stored). Never creates the file.
  Result<std::optional<std::string>> get(std::string_view key) const;

  // The stored value, else the key's default (see setting_keys.h).
  Result<std::optional<std::string>> get_or_default(std::string_view key) const;

  // Stores the value, creating the database (with its schema) when needed.
  Status set(std::string_view key, std::string_view value) const;

 private:
  std::filesystem::path database_;
};

}  // namespace orvane::settings
