/*
 * Installs an authorizer on a connection that refuses every ATTACH and DETACH when a statement is
 * prepared and allows every other action, so statements stay on the opened file.
 */
#include "sql/page_guard.h"

#include <string>

namespace orvane::sql {
namespace {

int authorize(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return SQLITE_DENY;
    default: return SQLITE_OK;
  }
}

}  // namespace

Status guard_against_other_files(sqlite3* db) {
  const int rc = sqlite3_set_authorizer(db, authorize, nullptr);
  if (rc != SQLITE_OK) return fail(std::string("cannot guard the database: ") + sqlite3_errstr(rc));
  return {};
}

}  // namespace orvane::sql
