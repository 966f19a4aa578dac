// The database's schema, as the migrations registered with the SQL bridge.
#pragma once

#include "sql/migration.h"

namespace orvane::schema {

inline constexpr const char* kDatabaseUrl = "sqlite:orvane.db";

// Version 1, "create initial tables", version 2, "content last, listing
// indexes", and version 3, "text read from images", for kDatabaseUrl. A new
// database runs them in turn.
sql::MigrationList migrations();

}  // namespace orvane::schema
