// The few settings the core itself reads and writes, in the same database
// file the page uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace orvane::desktop {

class SettingsStore {
 public:
  // The directory holding orvane.db (see sql::default_config_dir()).
  explicit SettingsStore(const std::filesystem::path& config_dir);

  // The stored value; nothing when the row or the whole database is missing
  // (a first start, before the page has created it). Never creates the file.
  Result<std::optional<std::string>> get(std::string_view key) const;

  // Stores the value, creating the database (with its schema) when needed.
  Status set(std::string_view key, std::string_view value) const;

 private:
  std::filesystem::path database_;
};

}  // namespace orvane::desktop
