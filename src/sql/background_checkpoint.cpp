#include "sql/background_checkpoint.h"

#include <cstdio>
#include <exception>

#include "sql/sqlite_handles.h"

namespace orvane::sql {

BackgroundCheckpoint::BackgroundCheckpoint(std::filesystem::path file, Report report, Attempted attempted)
    : file_(std::move(file)),
      report_(std::move(report)),
      attempted_(std::move(attempted)),
      thread_([this]() noexcept { run(); }) {}

BackgroundCheckpoint::~BackgroundCheckpoint() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundCheckpoint::watch(sqlite3* db) { sqlite3_wal_hook(db, &BackgroundCheckpoint::on_commit, this); }

int BackgroundCheckpoint::on_commit(void* self, sqlite3* /*db*/, const char* /*schema*/, int pages) {
  if (pages >= kLogPages) static_cast<BackgroundCheckpoint*>(self)->request();
  return SQLITE_OK;
}

void BackgroundCheckpoint::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  wake_.notify_all();
}

void BackgroundCheckpoint::run() noexcept {
  // The connection is opened at the first request: most starts never fill
  // the log.
  ConnectionHandle db;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return requested_ || stopping_; });
      if (stopping_) return;
      requested_ = false;
    }
    std::string failure;
    try {
      if (!db) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db.reset(raw);
        // A connection opens the log at its first read; a checkpoint
        // before that finds no log to copy. That read may meet another
        // connection's lock for a moment; a short wait, so that closing
        // the history never waits long for this thread.
        if (rc == SQLITE_OK) {
          sqlite3_busy_timeout(db.get(), 1000);
          rc = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
          const int code = db ? sqlite3_errcode(db.get()) : rc;
          // Still locked: tried again at the next request.
          if (code != SQLITE_BUSY && code != SQLITE_LOCKED) {
            failure = "cannot open " + file_.string() + ": " + (db ? last_error(db.get()) : sqlite3_errstr(rc));
          }
          db.reset();
        }
      }
      // PASSIVE never waits for readers or writers: the frames a reader
      // still needs are copied at a later request.
      if (db &&
          sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db.get());
        // Another connection checkpointing at the same moment is no failure.
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED) failure = last_error(db.get());
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
    tell(failure);
    try {
      if (attempted_) attempted_(failure);
    } catch (...) {
      // An observer that throws changes nothing about the checkpoints.
      std::fprintf(stderr, "orvane: storage: a checkpoint observer failed\n");
    }
  }
}

void BackgroundCheckpoint::tell(const std::string& failure) noexcept {
  // A failure is told once until the next success.
  if (failure.empty() || failure == last_failure_) {
    last_failure_ = failure;
    return;
  }
  last_failure_ = failure;
  const std::string line = "the write-ahead log of " + file_.string() + " could not be copied back: " + failure;
  try {
    if (report_) {
      report_(line);
    } else {
      std::fprintf(stderr, "orvane: storage: %s\n", line.c_str());
    }
  } catch (...) {
    std::fprintf(stderr, "orvane: storage: %s\n", line.c_str());
  }
}

}  // namespace orvane::sql
