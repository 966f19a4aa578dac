#include "sql/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "sql/file_header.h"
#include "sql/page_guard.h"
#include "sql/statement.h"
#include "sql/text_search.h"

namespace orvane::sql {
namespace {

// SQLite would create the file 0644; a clipboard history is private.
Status create_private_file(const std::filesystem::path& file) {
  // An existing file is never opened for writing here: on a read-only file
  // system that alone would fail.
  struct stat existing {};
  if (::lstat(file.c_str(), &existing) == 0) return {};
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

// Why the file can only be read, or empty when it can be written.
std::string why_read_only(const std::filesystem::path& file) {
  struct statvfs volume {};
  if (::statvfs(file.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
    return "the file system holding " + file.string() + " is read-only";
  }
  if (::access(file.c_str(), W_OK) != 0 && errno == EACCES) return file.string() + " is read-only";
  return {};
}

Result<ConnectionHandle> open_connection(const std::filesystem::path& file, bool read_only, bool immutable) {
  sqlite3* raw = nullptr;
  // A read-only file system cannot hold the lock files either; immutable
  // tells SQLite that nothing else can change the file meanwhile, which holds
  // there. FULLMUTEX although the bridge serialises access itself: a mistake
  // there then costs a wait, never a corrupted connection.
  const std::string name = immutable ? "file:" + file.string() + "?immutable=1" : file.string();
  const int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX |
                    (immutable ? SQLITE_OPEN_URI : 0);
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  ConnectionHandle db(raw);
  if (rc != SQLITE_OK) {
    return fail("cannot open database " + file.string() + ": " +
                (db ? last_error(db.get()) : std::string(sqlite3_errstr(rc))));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
  return db;
}

// Reading the schema parses page 1 and every schema entry: a damaged header
// page or schema is found here, at the cost of one page.
Status check_schema_readable(sqlite3* db, const std::filesystem::path& file) {
  auto query = prepare_single(db, "SELECT count(*) FROM sqlite_schema");
  if (!query) return fail(file.string() + " is damaged (" + query.error() + ")");
  if (sqlite3_step(query->get()) != SQLITE_ROW) return fail(file.string() + " is damaged (" + last_error(db) + ")");
  return {};
}

}  // namespace

Result<OpenedFile> open_database_file(const std::filesystem::path& file) {
  if (auto created = create_private_file(file); !created) return fail(created.error());
  if (auto regular = check_regular_file(file); !regular) return fail(regular.error());
  OpenedFile opened;
  opened.read_only = why_read_only(file);
  const bool read_only_volume = opened.read_only.starts_with("the file system");
  // Opening reads and writes nothing yet; the header is checked first.
  auto connection = open_connection(file, !opened.read_only.empty(), read_only_volume);
  if (!connection) return fail(connection.error());
  sqlite3* db = connection->get();
  auto header = read_file_header(db, file);
  if (!header) return fail(header.error());
  opened.fresh = header->empty;
  if (opened.read_only.empty() && sqlite3_db_readonly(db, "main") == 1)
    opened.read_only = file.string() + " is read-only";
  if (auto readable = check_schema_readable(db, file); !readable) return fail(readable.error());
  if (auto registered = register_text_search(db); !registered) return fail(registered.error());
  if (auto guarded = guard_against_other_files(db); !guarded) return fail(guarded.error());
  opened.connection = std::move(*connection);
  return opened;
}

Status check_soundness(sqlite3* db, const std::filesystem::path& file) {
  auto check = prepare_single(db, "PRAGMA quick_check(1)");
  if (!check) return fail("cannot read " + file.string() + ": " + check.error());
  const int rc = sqlite3_step(check->get());
  if (rc != SQLITE_ROW) {
    return fail(file.string() + " is damaged (" + last_error(db) + ")");
  }
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check->get(), 0));
  const std::string text = verdict == nullptr ? "" : verdict;
  if (text != "ok") return fail(file.string() + " is damaged (" + text + ")");
  return {};
}

Status configure_connection(sqlite3* db) {
  auto pragma = prepare_single(db, "PRAGMA journal_mode=WAL");
  if (!pragma) return fail(pragma.error());
  if (sqlite3_step(pragma->get()) != SQLITE_ROW) return fail(last_error(db));
  // A file system without shared memory keeps the rollback journal; that is
  // slower for concurrent readers but just as safe, so it is not refused.
  pragma->reset();
  // With the write-ahead log, NORMAL syncs at checkpoints instead of at every
  // commit: a crashed or killed process still loses nothing committed, and
  // only a power cut can take the last few captures. Each capture's commit
  // no longer waits for the disk.
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error(db));
  }
  // A search reads every text row; 5000 texts of 2 KB take 5000 pages, more
  // than SQLite's default cache of 2000, which then reads them all from the
  // file again on every keystroke. Filled only as pages are read.
  if (sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error(db));
  }
  if (sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error(db));
  }
  return {};
}

}  // namespace orvane::sql
