/*
 * Brings a database's schema up to its registered migrations, forward only, inside one BEGIN
 * IMMEDIATE transaction. check_is_ours decides whether a file may be touched at all.
 * pending_migrations compares the bookkeeping rows with the registered list, refuses incomplete,
 * unknown or re-scripted rows, and returns the rest in version order. apply_migrations repeats
 * that check under the write lock, creates the bookkeeping table, and then either records or runs
 * each pending migration, committing them all together.
 */
#include "sql/migrator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/sha256.h"
#include "sql/schema_layout.h"
#include "sql/statement.h"

namespace orvane::sql {
namespace {

// Built as a std::string so it can be concatenated into SQL text and bound with SQLITE_STATIC; it
// lives for the whole program, so the bound pointer stays valid.
const std::string kTable(kBookkeepingTable);

// One bookkeeping row as read back; checksum holds the BLOB column's bytes verbatim and is
// compared byte for byte with the digest of the registered script.
struct RecordedMigration {
  int64_t version = 0;
  std::string description;
  bool success = false;
  std::string checksum;
};

std::string describe(int64_t version, std::string_view description) {
  return "migration " + std::to_string(version) + " (" + std::string(description) + ")";
}

Status exec_plain(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error(db));
  }
  return {};
}

// Rolls back unless committed, so every early return leaves nothing behind.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : db_(db) {}
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  // Rolls back only when begin succeeded and SQLite still reports an open transaction; if a script
  // already ended it, autocommit is on and there is nothing to roll back.
  ~WriteTransaction() {
    if (open_ && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // IMMEDIATE takes the write lock at once, so a second writer is stopped here, before anything is
  // read or changed.
  Status begin() {
    auto begun = exec_plain(db_, "BEGIN IMMEDIATE");
    open_ = begun.has_value();
    return begun;
  }
  // open_ stays true when COMMIT fails, so the destructor still rolls back.
  Status commit() {
    auto committed = exec_plain(db_, "COMMIT");
    if (committed) open_ = false;
    return committed;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

// The table name is bound as a parameter. SQLITE_DONE means there is no such table; any other code
// is a read error.
Result<bool> bookkeeping_exists(sqlite3* db) {
  auto query = prepare_single(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!query) return fail(query.error());
  sqlite3_bind_text(query->get(), 1, kTable.data(), static_cast<int>(kTable.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(query->get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(last_error(db));
}

// Returns an empty list when the bookkeeping table is absent, as on a fresh file; otherwise the
// rows come back in version order.
Result<std::vector<RecordedMigration>> recorded_migrations(sqlite3* db) {
  auto exists = bookkeeping_exists(db);
  if (!exists) return fail(exists.error());
  std::vector<RecordedMigration> recorded;
  if (!*exists) return recorded;
  auto query =
      prepare_single(db, "SELECT version, description, success, checksum FROM " + kTable + " ORDER BY version");
  if (!query) return fail("cannot read migration bookkeeping: " + query.error());
  sqlite3_stmt* row = query->get();
  int rc;
  while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
    RecordedMigration entry;
    entry.version = sqlite3_column_int64(row, 0);
    // A NULL description stays empty. A NULL or empty checksum blob comes back as a null pointer,
    // so it is read as zero bytes.
    if (const auto* text = sqlite3_column_text(row, 1)) entry.description = reinterpret_cast<const char*>(text);
    entry.success = sqlite3_column_int64(row, 2) != 0;
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(row, 3));
    entry.checksum.assign(blob == nullptr ? "" : blob, static_cast<size_t>(sqlite3_column_bytes(row, 3)));
    recorded.push_back(std::move(entry));
  }
  if (rc != SQLITE_DONE) return fail("cannot read migration bookkeeping: " + last_error(db));
  return recorded;
}

// Duplicate versions would make find_registered see only the first one, so they are refused before
// any row is compared; two entries with version 3 fail with "migration version 3 is registered
// twice".
Status check_registration(const std::vector<Migration>& registered) {
  std::set<int64_t> versions;
  for (const auto& migration : registered) {
    if (!versions.insert(migration.version).second) {
      return fail("migration version " + std::to_string(migration.version) + " is registered twice");
    }
  }
  return {};
}

// Null when no registered migration has that version.
const Migration* find_registered(const std::vector<Migration>& registered, int64_t version) {
  const auto found = std::ranges::find(registered, version, &Migration::version);
  return found == registered.end() ? nullptr : &*found;
}

// Writes the row as not completed (success 0, execution_time -1) before the script runs.
// record_success changes it only after the script returns, so any row left at 0 is one that
// pending_migrations refuses.
Status record_start(sqlite3* db, const Migration& migration, const std::string& checksum) {
  auto insert = prepare_single(db, "INSERT INTO " + kTable +
                                       " (version, description, success, checksum, execution_time)"
                                       " VALUES (?1, ?2, 0, ?3, -1)");
  if (!insert) return fail(insert.error());
  sqlite3_bind_int64(insert->get(), 1, migration.version);
  sqlite3_bind_text64(insert->get(), 2, migration.description.data(), migration.description.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
  sqlite3_bind_blob64(insert->get(), 3, checksum.data(), checksum.size(), SQLITE_STATIC);
  if (sqlite3_step(insert->get()) != SQLITE_DONE) return fail(last_error(db));
  return {};
}

// execution_time is stored in nanoseconds; it is 0 for adopted migrations.
Status record_success(sqlite3* db, const Migration& migration, std::chrono::nanoseconds took) {
  auto update = prepare_single(db, "UPDATE " + kTable + " SET success = 1, execution_time = ?1 WHERE version = ?2");
  if (!update) return fail(update.error());
  sqlite3_bind_int64(update->get(), 1, static_cast<int64_t>(took.count()));
  sqlite3_bind_int64(update->get(), 2, migration.version);
  if (sqlite3_step(update->get()) != SQLITE_DONE) return fail(last_error(db));
  return {};
}

// A migration whose changes the file already holds (see schema_layout.h):
// recorded as applied, with no time spent, and not run.
Status record_adopted(sqlite3* db, const Migration& migration) {
  // Uses the same start-then-success pair as a real run, so the adopted row carries the registered
  // script's digest and passes the checksum comparison on later opens.
  const auto name = describe(migration.version, migration.description);
  if (auto started = record_start(db, migration, base::sha256_digest(migration.sql)); !started) {
    return fail("cannot record " + name + ": " + started.error());
  }
  if (auto recorded = record_success(db, migration, std::chrono::nanoseconds(0)); !recorded) {
    return fail("cannot record " + name + ": " + recorded.error());
  }
  return {};
}

Status apply_one(sqlite3* db, const Migration& migration) {
  const auto name = describe(migration.version, migration.description);
  if (auto started = record_start(db, migration, base::sha256_digest(migration.sql)); !started) {
    return fail("cannot record " + name + ": " + started.error());
  }
  // Only the script is timed; the bookkeeping writes around it are not.
  const auto began = std::chrono::steady_clock::now();
  if (auto ran = exec_plain(db, migration.sql); !ran) return fail(name + " failed: " + ran.error());
  const auto took = std::chrono::steady_clock::now() - began;
  // A script that commits or rolls back by itself would break the
  // all-or-nothing promise; its own row then stays marked incomplete.
  if (sqlite3_get_autocommit(db) != 0) {
    return fail(name + " ended the transaction it runs in; its script must not BEGIN, COMMIT or ROLLBACK");
  }
  if (auto recorded = record_success(db, migration, took); !recorded) {
    return fail("cannot record " + name + ": " + recorded.error());
  }
  return {};
}

}  // namespace

// Accepts a file that has the bookkeeping table, one whose tables match a registered layout, or
// one with no tables of its own. Anything else is refused, naming up to four of its tables.
Status check_is_ours(sqlite3* db, const std::string& file_name, const std::vector<Migration>& registered) {
  auto exists = bookkeeping_exists(db);
  if (!exists) return fail(exists.error());
  if (*exists) return {};
  // Our own tables without the bookkeeping are ours all the same.
  auto version = matching_layout_version(db, registered);
  if (!version) return fail(version.error());
  if (*version) return {};
  // Skips SQLite's internal "sqlite_" objects; the backslash escapes the underscore, which LIKE
  // would otherwise treat as a one-character wildcard.
  auto query = prepare_single(db,
                              "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                              " ORDER BY name LIMIT 4");
  if (!query) return fail(query.error());
  std::string names;
  int rc;
  while ((rc = sqlite3_step(query->get())) == SQLITE_ROW) {
    if (!names.empty()) names += ", ";
    names += reinterpret_cast<const char*>(sqlite3_column_text(query->get(), 0));
  }
  if (rc != SQLITE_DONE) return fail(last_error(db));
  // Nothing but SQLite's internal objects: an empty database may be migrated.
  if (names.empty()) return {};
  return fail(file_name + " is not an Orvane history: it holds another program's tables (" + names + ")");
}

// Each recorded row must be successful, registered, and carry the digest of the registered script;
// any mismatch fails the whole call before anything is listed as pending.
Result<std::vector<const Migration*>> pending_migrations(sqlite3* db, const std::vector<Migration>& registered) {
  if (auto valid = check_registration(registered); !valid) return fail(valid.error());
  auto recorded = recorded_migrations(db);
  if (!recorded) return fail(recorded.error());
  std::set<int64_t> applied;
  for (const auto& entry : *recorded) {
    const auto name = describe(entry.version, entry.description);
    if (!entry.success) return fail(name + " is recorded as not completed");
    const Migration* known = find_registered(registered, entry.version);
    if (known == nullptr) return fail(name + " is recorded but not known to this version of Orvane");
    if (entry.checksum != base::sha256_digest(known->sql)) {
      return fail(name + " was recorded with a different script than this version registers");
    }
    applied.insert(entry.version);
  }
  std::vector<const Migration*> pending;
  // Anything registered but not recorded is pending, even below an applied version: recorded {1,
  // 3} with registered {1, 2, 3} yields {2}.
  for (const auto& migration : registered) {
    if (!applied.contains(migration.version)) pending.push_back(&migration);
  }
  // registered may be in any order; sorting makes them run oldest first, so registered {3, 1, 2}
  // with none recorded runs 1, 2, 3.
  std::ranges::sort(pending, {}, &Migration::version);
  return pending;
}

Status apply_migrations(sqlite3* db, const std::vector<Migration>& registered) {
  WriteTransaction transaction(db);
  if (auto begun = transaction.begin(); !begun) return fail("cannot start migrating: " + begun.error());
  // Checked again under the write lock: another process may have migrated
  // between our read and our lock.
  auto pending = pending_migrations(db, registered);
  if (!pending) return fail(pending.error());
  // Nothing pending: commits the empty transaction, which releases the write lock without creating
  // the bookkeeping table.
  if (pending->empty()) return transaction.commit();
  auto exists = bookkeeping_exists(db);
  if (!exists) return fail(exists.error());
  // Set only when the bookkeeping table is missing but the schema already matches a registered
  // layout; pending migrations up to that version are recorded without running.
  std::optional<int64_t> adopted;
  if (!*exists) {
    auto version = matching_layout_version(db, registered);
    if (!version) return fail(version.error());
    if (!*version) return fail("the file holds tables that are not Orvane's; nothing was changed");
    adopted = *version;
  }
  // IF NOT EXISTS because the table may already hold earlier rows. Creating it inside the
  // transaction means a failed migration also removes a newly made table.
  if (auto made = exec_plain(db, "CREATE TABLE IF NOT EXISTS " + kTable +
                                     " (version BIGINT PRIMARY KEY, description TEXT NOT NULL,"
                                     " installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,"
                                     " success BOOLEAN NOT NULL, checksum BLOB NOT NULL,"
                                     " execution_time BIGINT NOT NULL)");
      !made) {
    return fail("cannot create migration bookkeeping: " + made.error());
  }
  for (const Migration* migration : *pending) {
    // With an adopted layout version of 2 and pending {1, 2, 3}, migrations 1 and 2 are only
    // recorded and 3 runs its script.
    const bool already_there = adopted && migration->version <= *adopted;
    if (auto applied = already_there ? record_adopted(db, *migration) : apply_one(db, *migration); !applied) {
      return applied;
    }
  }
  // Reached only once every pending row is marked successful; if the commit fails, the destructor
  // rolls everything back.
  if (auto committed = transaction.commit(); !committed) {
    return fail("cannot commit migrations: " + committed.error());
  }
  return {};
}

}  // namespace orvane::sql
