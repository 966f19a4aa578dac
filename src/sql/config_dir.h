// Where the per-user database files live.
#pragma once

#include <filesystem>

#include "shell/result.h"

namespace orvane::sql {

inline constexpr const char* kAppIdentifier = "app.orvane.Orvane";

// The one database file in the configuration directory: history, snippets
// and settings. Its name is spelled here only.
inline constexpr const char* kDatabaseFileName = "orvane.db";

// `dir`/orvane.db.
inline std::filesystem::path database_file(const std::filesystem::path& dir) { return dir / kDatabaseFileName; }

// ORVANE_CONFIG_DIR when set; else $XDG_CONFIG_HOME/<identifier> when that is
// an absolute path; else ~/.config/<identifier>.
std::filesystem::path default_config_dir();

// Creates `dir` and any missing parents with mode 0700. An existing directory
// is left as it is.
Status ensure_private_directory(const std::filesystem::path& dir);

}  // namespace orvane::sql
