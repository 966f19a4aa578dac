#include "schema/writable_history.h"

#include <string_view>

#include "schema/migrations.h"
#include "sql/config_dir.h"
#include "sql/writable_database.h"

namespace orvane::schema {

// The page's URL names the one database file; its name is spelled in
// sql/config_dir.h, and this keeps the URL from drifting away from it.
constexpr std::string_view kUrlScheme = "sqlite:";
static_assert(std::string_view(kDatabaseUrl).starts_with(kUrlScheme) &&
              std::string_view(kDatabaseUrl).substr(kUrlScheme.size()) == std::string_view(sql::kDatabaseFileName));

Result<sql::ConnectionHandle> open_writable_history(const std::filesystem::path& file) {
  const sql::MigrationList all = migrations();
  const auto found = all.find(kDatabaseUrl);
  return sql::open_writable_database(file, found == all.end() ? std::vector<sql::Migration>{} : found->second);
}

}  // namespace orvane::schema
