// A versioned schema change and the changes registered for each database.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvane::sql {

// Applied once per database, forward only. The script may hold several
// statements; its text is fingerprinted, so editing a shipped script makes
// databases that recorded the old text refuse to open.
struct Migration {
  int64_t version;
  std::string description;
  std::string sql;
};

// Keyed by database URL, e.g. "sqlite:orvane.db".
using MigrationList = std::map<std::string, std::vector<Migration>>;

}  // namespace orvane::sql
