// "Keep history for" applied by the running application: once at start,
// then hourly while a period is set. One thread, one timer; with "forever"
// it sleeps until the setting changes, so it costs no wake-ups at all.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::app {

class HistoryExpiry {
 public:
  using Report = std::function<void(const std::string&)>;
  // `removed` hears how many entries a pass deleted (only when some went),
  // on the expiry's thread: the page is told to list the history again.
  using Removed = std::function<void(int64_t)>;

  HistoryExpiry(std::filesystem::path file, Report report);
  ~HistoryExpiry();
  HistoryExpiry(const HistoryExpiry&) = delete;
  HistoryExpiry& operator=(const HistoryExpiry&) = delete;

  // Starts the thread, whose first pass runs at once. Once only.
  void start(Removed removed);
  // The setting changed: a pass now, and the timer planned again from it.
  void wake();

 private:
  void run();
  // One pass; answers whether a period is set (so the timer should run).
  bool pass();

  std::filesystem::path file_;
  Report report_;
  Removed removed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

using HistoryExpiryHandle = std::shared_ptr<HistoryExpiry>;

}  // namespace orvane::app
