#include "diagnostics/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace orvane::diagnostics {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The default path lies in /tmp, where any user may plant a file first. We
// only append to a plain file of our own that has no other name: not through
// a symbolic link (O_NOFOLLOW), not into a file another user owns (it could
// be read or swapped by them), not into a hard link to one of our files
// elsewhere, and never blocking on a FIFO planted there (O_NONBLOCK).
bool is_safe_log_file(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

std::string debug_log_path() {
  const char* configured = std::getenv("ORVANE_DEBUG_LOG");
  if (configured != nullptr && *configured != '\0') return configured;
  return std::string(DEBUG_LOG_PATH);
}

void debug_log(std::string_view message) {
  try {
    const std::string path = debug_log_path();
    const FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd.get() < 0 || !is_safe_log_file(fd.get())) return;
    // One write per line, so that lines from several threads do not mix.
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message);
    line.push_back('\n');
    write_all(fd.get(), line);
  } catch (...) {
    // Out of memory while building the line: the line is dropped, and said so
    // where it still can be.
    std::fputs("orvane: a debug log line was dropped\n", stderr);
  }
}

}  // namespace orvane::diagnostics
