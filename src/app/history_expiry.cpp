/*
 * Runs the history expiry on a thread of its own: start stores the callback and launches run,
 * which repeats pass and then sleeps on the condition variable. It sleeps for an hour when pass
 * found a period set, and until woken otherwise. wake and the destructor share mutex_ with run;
 * they raise woken_ or stopping_ and notify, so either one cuts the sleep short, and the
 * destructor then joins the thread. Failures go to report_ as lines and answer true, so they are
 * tried again after an hour.
 */
#include "app/history_expiry.h"

#include <chrono>
#include <exception>

#include <fmt/format.h>

#include "history/keep_for.h"
#include "schema/writable_history.h"

namespace orvane::app {
namespace {

constexpr std::chrono::hours kEveryHour{1};

}  // namespace

HistoryExpiry::HistoryExpiry(std::filesystem::path file, Report report)
    : file_(std::move(file)), report_(std::move(report)) {}

HistoryExpiry::~HistoryExpiry() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HistoryExpiry::start(Removed removed) {
  removed_ = std::move(removed);
  // The thread captures this, so it must end before the object does; the destructor's join does
  // that.
  thread_ = std::thread([this]() noexcept { run(); });
}

void HistoryExpiry::wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool HistoryExpiry::pass() {
  try {
    // Before the page's first start there is no history to age.
    std::error_code missing;
    if (!std::filesystem::exists(file_, missing)) {
      return false;
    }
    auto db = schema::open_writable_history(file_);
    if (!db) {
      report_(fmt::format("old entries could not be removed: {}", db.error()));
      return true;  // tried again in an hour
    }
    auto days = history::keep_for_days(db->get());
    if (!days) {
      report_(fmt::format("old entries could not be removed: {}", days.error()));
      return true;
    }
    // A falsy period (nothing set) returns false, so run sleeps until wake instead of waking every
    // hour.
    if (!*days) return false;
    auto removed = history::remove_expired(db->get());
    if (!removed) {
      report_(fmt::format("old entries could not be removed: {}", removed.error()));
      return true;
    }
    // The writable connection is released before the page is told, rather than staying open until
    // the function returns.
    db->reset();
    if (*removed > 0 && removed_) removed_(*removed);
    return true;
  } catch (const std::exception& error) {
    report_(fmt::format("old entries could not be removed: {}", error.what()));
    return true;
  }
}

void HistoryExpiry::run() {
  for (;;) {
    const bool timed = pass();
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups. Because woken_ is cleared only after the wait, a
    // wake that arrives during a pass is not lost: the next wait returns at once and runs another
    // pass.
    const auto woken = [this] { return woken_ || stopping_; };
    if (timed) {
      changed_.wait_for(lock, kEveryHour, woken);
    } else {
      changed_.wait(lock, woken);
    }
    // stopping_ is checked before woken_ is cleared, so a stop during a wait ends the loop without
    // a further pass.
    if (stopping_) return;
    woken_ = false;
  }
}

}  // namespace orvane::app
