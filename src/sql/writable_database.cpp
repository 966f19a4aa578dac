/*
 * Opens a database file for writing. It makes the private folder, opens the file, refuses a
 * read-only file, and checks the file belongs to this program before any write. It then checks an
 * existing file for damage, applies pending migrations and configures the connection. Any failure
 * returns early, which drops the connection handle.
 */
#include "sql/writable_database.h"

#include "sql/config_dir.h"
#include "sql/database_file.h"
#include "sql/migrator.h"

namespace orvane::sql {

Result<ConnectionHandle> open_writable_database(const std::filesystem::path& file,
                                                const std::vector<Migration>& migrations) {
  if (auto made = ensure_private_directory(file.parent_path()); !made) return fail(made.error());
  auto opened = open_database_file(file);
  if (!opened) return fail(opened.error());
  sqlite3* db = opened->connection.get();
  // A non-empty read_only holds the reason the file cannot be written.
  if (!opened->read_only.empty()) return fail(file.string() + " cannot be written: " + opened->read_only);
  // Decided before anything is written, so a refused file stays as it was.
  if (auto ours = check_is_ours(db, file.string(), migrations); !ours) return fail(ours.error());
  auto pending = pending_migrations(db, migrations);
  if (!pending) return fail(file.string() + ": " + pending.error());
  // A file created just now has nothing to be damaged, so only existing files are checked.
  if (!opened->fresh) {
    if (auto sound = check_soundness(db, file); !sound) return fail(sound.error());
  }
  if (!pending->empty()) {
    if (auto migrated = apply_migrations(db, migrations); !migrated)
      return fail(file.string() + ": " + migrated.error());
  }
  if (auto configured = configure_connection(db); !configured) return fail(configured.error());
  // The handle moves out of `opened`, so the caller owns the only connection.
  return std::move(opened->connection);
}

}  // namespace orvane::sql
