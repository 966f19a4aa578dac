// One owner for every SQLite resource.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace orvane::sql {

struct ConnectionCloser {
  // close_v2 defers the close until the last statement is finalised, so a
  // statement that outlives its connection by mistake cannot leak the file.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

inline std::string last_error(sqlite3* db) { return sqlite3_errmsg(db); }

}  // namespace orvane::sql
