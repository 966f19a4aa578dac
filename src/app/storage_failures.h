// Storage failures are told: each one the page meets is written to stderr
// and the diagnostic log, where the page alone would only show it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::app {

class StorageFailureLog {
 public:
  // A capture retried every second against a full disk would otherwise write
  // the same line sixty times a minute; a repeat is written once a minute.
  static constexpr std::chrono::seconds kRepeatEvery{60};

  // The line written, or empty when it repeats the last one too soon.
  std::string report(std::string_view command, std::string_view message);

 private:
  std::mutex mutex_;
  std::string last_;
  std::chrono::steady_clock::time_point last_at_{};
};

}  // namespace orvane::app
