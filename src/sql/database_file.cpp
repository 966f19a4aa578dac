#include "sql/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "sql/statement.h"

namespace orvane::sql {
namespace {

// SQLite would create the file 0644; a clipboard history is private.
Status create_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return {};
    return fail("cannot create database " + file.string() + ": " + std::strerror(errno));
  }
  const bool private_mode = ::fchmod(fd, 0600) == 0;
  const int error = errno;
  ::close(fd);
  if (!private_mode) {
    return fail("cannot restrict database " + file.string() + ": " + std::strerror(error));
  }
  return {};
}

// Reads every page once. Runs before anything could write, so a damaged or
// foreign file is refused exactly as it was found.
Status check_soundness(sqlite3* db, const std::filesystem::path& file) {
  auto check = prepare_single(db, "PRAGMA quick_check(1)");
  if (!check) return fail("cannot read " + file.string() + ": " + check.error());
  const int rc = sqlite3_step(check->get());
  if (rc != SQLITE_ROW) {
    return fail("cannot read " + file.string() + ": " + last_error(db));
  }
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check->get(), 0));
  const std::string text = verdict == nullptr ? "" : verdict;
  if (text != "ok") return fail(file.string() + " is damaged (" + text + ")");
  return {};
}

}  // namespace

Result<ConnectionHandle> open_database_file(const std::filesystem::path& file) {
  if (auto created = create_private_file(file); !created) return fail(created.error());
  sqlite3* raw = nullptr;
  // FULLMUTEX although the bridge serialises access itself: a mistake there
  // then costs a wait, never a corrupted connection.
  const int rc = sqlite3_open_v2(file.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  ConnectionHandle db(raw);
  if (rc != SQLITE_OK) {
    return fail("cannot open database " + file.string() + ": " +
                (db ? last_error(db.get()) : std::string(sqlite3_errstr(rc))));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
  if (auto sound = check_soundness(db.get(), file); !sound) return fail(sound.error());
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return fail("database " + file.string() + " is read-only");
  }
  return db;
}

Status configure_connection(sqlite3* db) {
  auto pragma = prepare_single(db, "PRAGMA journal_mode=WAL");
  if (!pragma) return fail(pragma.error());
  if (sqlite3_step(pragma->get()) != SQLITE_ROW) return fail(last_error(db));
  // A file system without shared memory keeps the rollback journal; that is
  // slower for concurrent readers but just as safe, so it is not refused.
  pragma->reset();
  // The history listing sorts whole rows, images included, in a temporary
  // b-tree; kept in memory that sort runs about a third faster than through a
  // temporary file, and it never holds more than the rows being answered.
  if (sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error(db));
  }
  return {};
}

}  // namespace orvane::sql
