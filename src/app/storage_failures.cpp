/*
 * Writes storage failure lines to stderr and the debug log, and drops a line that repeats the last
 * one within kRepeatEvery.
 */
#include "app/storage_failures.h"

#include <cstdio>

#include "diagnostics/debug_log.h"

namespace orvane::app {

std::string StorageFailureLog::report(std::string_view command, std::string_view message) {
  std::string line = "storage: " + std::string(command) + " failed: " + std::string(message);
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The first report always passes, because last_ starts empty and a built line never is.
    if (line == last_ && now - last_at_ < kRepeatEvery) return {};
    last_ = line;
    last_at_ = now;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  diagnostics::debug_log(line);
  return line;
}

}  // namespace orvane::app
