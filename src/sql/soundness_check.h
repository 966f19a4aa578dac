// The full check of a database file, run beside the page's first reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/result.h"

namespace orvane::sql {

// Reads every page of `file` on a thread of its own, through a read-only
// connection of its own. Opening a large history then costs only its header
// and schema; the verdict gates every write, so a damaged file is still
// never written to.
class SoundnessCheck {
 public:
  explicit SoundnessCheck(std::filesystem::path file);
  // A check whose verdict is already known (the file was checked before a
  // migration, or is new).
  explicit SoundnessCheck(Status verdict);
  ~SoundnessCheck();  // stops a check in flight
  SoundnessCheck(const SoundnessCheck&) = delete;
  SoundnessCheck& operator=(const SoundnessCheck&) = delete;

  // Waits for the verdict.
  Status wait();
  // The verdict when known, without waiting.
  std::optional<Status> verdict();

 private:
  void run(const std::filesystem::path& file);

  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<Status> verdict_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace orvane::sql
