#include "sql/file_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<FileHeader> read_file_header(const std::filesystem::path& file) {
  const auto cannot = [&](const char* what) {
    return fail("cannot read " + file.string() + ": " + what + ": " + std::strerror(errno));
  };
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return cannot("open");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return cannot("stat");
  if (!S_ISREG(info.st_mode)) return fail("cannot open database " + file.string() + ": it is not a regular file");
  FileHeader header;
  if (info.st_size == 0) {
    header.empty = true;
    return header;
  }
  std::array<unsigned char, kHeaderBytes> bytes{};
  const ssize_t got = ::pread(fd.get(), bytes.data(), bytes.size(), 0);
  if (got < 0) return cannot("read");
  const auto not_ours = [&] { return fail(file.string() + " is not an Orvane history: file is not a database"); };
  if (static_cast<size_t>(got) < kHeaderBytes) return not_ours();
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
  if (!has_log && expected > static_cast<uint64_t>(info.st_size)) {
    return fail(file.string() + " is damaged (database disk image is malformed: it is shorter than its header says, " +
                std::to_string(info.st_size) + " of " + std::to_string(expected) + " bytes)");
  }
  return header;
}

}  // namespace orvane::sql
