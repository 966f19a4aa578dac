/*
 * Runs check_soundness on a background thread over a read-only connection of its own, and
 * publishes the Status under mutex_, waking wait() through done_. The destructor raises stopping_,
 * which the progress handler turns into an interrupt, and then joins the thread.
 */
#include "sql/soundness_check.h"

#include <exception>
#include <string>

#include "sql/database_file.h"
#include "sql/sqlite_handles.h"

namespace orvane::sql {
namespace {

// Called by SQLite every few thousand instructions; non-zero interrupts.
int stop_requested(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

}  // namespace

// thread_ is the last member, so the mutex, flag and verdict it uses exist before the thread
// starts.
SoundnessCheck::SoundnessCheck(std::filesystem::path file)
    : thread_([this, file = std::move(file)]() noexcept { run(file); }) {}

// No thread is started; wait() returns this verdict at once.
SoundnessCheck::SoundnessCheck(Status verdict) : verdict_(std::move(verdict)) {}

SoundnessCheck::~SoundnessCheck() {
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
}

void SoundnessCheck::run(const std::filesystem::path& file) {
  Status result;
  try {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    ConnectionHandle db(raw);
    if (rc != SQLITE_OK) {
      result = fail("cannot check " + file.string() + ": " + (db ? last_error(db.get()) : sqlite3_errstr(rc)));
    } else {
      sqlite3_busy_timeout(db.get(), static_cast<int>(kBusyTimeout.count()));
      // Polls stopping_ every 10,000 virtual machine instructions, so the destructor's join does
      // not wait for a full read of a large file.
      sqlite3_progress_handler(db.get(), 10'000, stop_requested, &stopping_);
      result = check_soundness(db.get(), file);
    }
  } catch (const std::exception& error) {
    result = fail(std::string("cannot check ") + file.string() + ": " + error.what());
  }
  // Stopped half-way says nothing about the file; nobody waits for it then.
  if (stopping_.load()) result = fail("the check of " + file.string() + " was stopped");
  std::lock_guard lock(mutex_);
  verdict_ = std::move(result);
  done_.notify_all();
}

Status SoundnessCheck::wait() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return verdict_.has_value(); });
  return *verdict_;
}

std::optional<Status> SoundnessCheck::verdict() {
  std::lock_guard lock(mutex_);
  return verdict_;
}

}  // namespace orvane::sql
