#include "schema/writable_history.h"

#include "schema/migrations.h"
#include "sql/writable_database.h"

namespace orvane::schema {

Result<sql::ConnectionHandle> open_writable_history(const std::filesystem::path& file) {
  const sql::MigrationList all = migrations();
  const auto found = all.find(kDatabaseUrl);
  return sql::open_writable_database(file, found == all.end() ? std::vector<sql::Migration>{} : found->second);
}

}  // namespace orvane::schema
