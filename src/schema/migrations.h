// The database's schema, as the migrations registered with the SQL bridge.
#pragma once

#include "sql/migration.h"

namespace orvane::schema {

inline constexpr const char* kDatabaseUrl = "sqlite:orvane.db";

// Version 1, "create initial tables", for kDatabaseUrl.
sql::MigrationList migrations();

}  // namespace orvane::schema
