#include "sql/file_header.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace orvane::sql {
namespace {

constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr size_t kHeaderBytes = 100;

uint32_t big_endian(const unsigned char* bytes, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

Status check_regular_file(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    return fail("cannot read " + file.string() + ": stat: " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return fail("cannot open database " + file.string() + ": it is not a regular file");
  return {};
}

Result<FileHeader> read_file_header(sqlite3* db, const std::filesystem::path& file) {
  // Read through SQLite's own descriptor: closing one of ours would drop
  // every POSIX lock this process holds on the file, and another process
  // would then take our live write-ahead log for an abandoned one.
  sqlite3_file* handle = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, static_cast<void*>(&handle)) != SQLITE_OK ||
      !handle || !handle->pMethods) {
    return fail("cannot read " + file.string() + ": SQLite gave no file handle");
  }
  sqlite3_int64 size = 0;
  if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK) return fail("cannot read " + file.string() + ": size");
  FileHeader header;
  if (size == 0) {
    header.empty = true;
    return header;
  }
  std::array<unsigned char, kHeaderBytes> bytes{};
  const int read = handle->pMethods->xRead(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
  const auto not_ours = [&] { return fail(file.string() + " is not an Orvane history: file is not a database"); };
  if (read == SQLITE_IOERR_SHORT_READ) return not_ours();
  if (read != SQLITE_OK) return fail("cannot read " + file.string() + ": " + sqlite3_errstr(read));
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return not_ours();
  const uint32_t raw_page_size = big_endian(bytes.data() + 16, 2);
  header.page_size = raw_page_size == 1 ? 65536 : raw_page_size;
  if (header.page_size < 512 || (header.page_size & (header.page_size - 1)) != 0) {
    return fail(file.string() + " is damaged (its header names no valid page size)");
  }
  // The page count in the header is trusted only when it was written by a
  // version that keeps it (its "valid for" counter matches the change counter).
  const uint32_t change_counter = big_endian(bytes.data() + 24, 4);
  const uint32_t valid_for = big_endian(bytes.data() + 92, 4);
  if (valid_for == change_counter) header.page_count = big_endian(bytes.data() + 28, 4);
  // With a write-ahead log beside it, the newest pages may live in the log
  // (a checkpoint that met a full disk, say); SQLite recovers those.
  struct stat wal {};
  const bool has_log = ::stat((file.string() + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  const uint64_t expected = header.page_count * header.page_size;
  if (!has_log && expected > static_cast<uint64_t>(size)) {
    return fail(file.string() + " is damaged (database disk image is malformed: it is shorter than its header says, " +
                std::to_string(size) + " of " + std::to_string(expected) + " bytes)");
  }
  return header;
}

}  // namespace orvane::sql
