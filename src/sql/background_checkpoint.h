// Copies the write-ahead log back into the database file on a thread of its
// own. SQLite would do it inside the commit that fills the log past its
// threshold: the capture of a 20 MB text then waited for those 20 MB to be
// written a second time and synced before the page heard it was stored.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace orvane::sql {

class BackgroundCheckpoint {
 public:
  // Told when a checkpoint fails; the log then grows until a later one
  // succeeds, and nothing committed is lost.
  using Report = std::function<void(std::string_view message)>;
  // Told after every attempt, on the checkpoint thread, with the failure
  // (empty on success), whether or not `Report` heard of it: what a test
  // waits on to know an attempt was made and left nothing to tell.
  using Attempted = std::function<void(std::string_view failure)>;

  // SQLite's own threshold (pages in the log) for an automatic checkpoint.
  static constexpr int kLogPages = 1000;

  BackgroundCheckpoint(std::filesystem::path file, Report report, Attempted attempted = nullptr);
  ~BackgroundCheckpoint();  // finishes a checkpoint in flight, then stops
  BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
  BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

  // Takes over the log of `db`'s commits: SQLite no longer checkpoints
  // inside them, and a commit that leaves kLogPages or more asks this
  // thread for a checkpoint. `db` must outlive this object or be closed
  // first.
  void watch(sqlite3* db);

  // Asks the thread for a checkpoint (the commit hook does, and tests).
  void request();

 private:
  static int on_commit(void* self, sqlite3* db, const char* schema, int pages);
  void run() noexcept;
  void tell(const std::string& failure) noexcept;

  const std::filesystem::path file_;
  const Report report_;
  const Attempted attempted_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::string last_failure_;
  std::thread thread_;
};

}  // namespace orvane::sql
