/*
 * Two file-wide flags record whether the reader closed the pipe or a write failed. After either,
 * every write and flush returns false without touching stdout. prepare_output must run first, so
 * that a closed pipe arrives as EPIPE instead of ending the process.
 */
#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace orvane::cli {
namespace {

bool gone = false;
bool failed = false;

void note_failure() {
  // A closed pipe only sets the flag and prints nothing. Other errors are printed on the first
  // failure only.
  if (errno == EPIPE) {
    gone = true;
  } else if (!failed) {
    failed = true;
    fmt::print(stderr, "orvane: cannot write the output: {}\n", std::strerror(errno));
  }
}

}  // namespace

void prepare_output() {
  std::signal(SIGPIPE, SIG_IGN);
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

bool write_out(std::string_view bytes) {
  if (gone || failed) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    note_failure();
    return false;
  }
  return true;
}

bool finish_output() {
  if (gone || failed) return false;
  if (std::fflush(stdout) != 0) {
    note_failure();
    return false;
  }
  return true;
}

bool reader_gone() { return gone; }

}  // namespace orvane::cli
