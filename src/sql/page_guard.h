// Keeps the page's SQL inside its own database file.
#pragma once

#include "shell/result.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {

// Installs an authorizer that refuses ATTACH and DETACH, and with them
// VACUUM INTO (which attaches its target), so no statement the page sends
// can read another SQLite file or write the history anywhere else.
// Refused statements fail to prepare with "not authorized".
Status guard_against_other_files(sqlite3* db);

}  // namespace orvane::sql
