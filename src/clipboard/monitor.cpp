#include "clipboard/monitor.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "base/freed_memory.h"
#include "clipboard/payload.h"
#include "clipboard/poller.h"

namespace orvane::clipboard {
namespace {

// However a clipboard's wait behaves (one that returns at once for a change
// already seen, say), the monitor never polls faster than this.
constexpr std::chrono::milliseconds kMinimumGap{25};

void tell(const MonitorReport& report, const std::string& line) noexcept {
  try {
    if (report) report(line);
  } catch (...) {
    // The log itself failed: stderr is all that is left.
    std::fprintf(stderr, "orvane: %s\n", line.c_str());
  }
}

// Sleeps until `until` or a stop request, whichever comes first.
void sleep_until(std::chrono::steady_clock::time_point until, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any never_notified;
  std::unique_lock lock(mutex);
  never_notified.wait_until(lock, stop, until, [] { return false; });
}

class MonitorThread final : public ClipboardMonitor, public std::enable_shared_from_this<MonitorThread> {
 public:
  MonitorThread(shell::AppHandle app, ClipboardOpener open, MonitorReport report, AnnounceHook before_announcing,
                MonitorReport decisions, std::shared_ptr<const CaptureFlags> flags)
      : app_(std::move(app)),
        open_(std::move(open)),
        report_(std::move(report)),
        before_announcing_(std::move(before_announcing)),
        decisions_(std::move(decisions)),
        poller_(std::move(flags)) {}

  void start() {
    // The thread holds the monitor alive; the handle may go first, and the
    // thread then runs for the life of the process.
    thread_ = std::thread([self = shared_from_this()]() noexcept { self->run(); });
  }

  // Joined, not merely waited for: the thread's own data (the hash
  // library's, say) is gone once stop() returns.
  void stop() override {
    stop_.request_stop();
    std::lock_guard lock(stop_mutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  void run() noexcept {
    const std::stop_token stop = stop_.get_token();
    auto last_poll = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      wait_for_next_poll(last_poll, stop);
      if (stop.stop_requested()) break;
      last_poll = std::chrono::steady_clock::now();
      try {
        if (!clipboard_ && !open()) continue;
        poll_once();
      } catch (const std::exception& error) {
        // The poll failed half-way (the clipboard threw, memory ran out); the
        // poller kept its state, so the next poll starts over.
        tell(report_, std::string("clipboard poll failed: ") + error.what());
      } catch (...) {
        tell(report_, "clipboard poll failed");
      }
    }
  }

  // Where the clipboard reports its changes and the last reads settled,
  // nothing can change unseen: the wait lasts until a change. Otherwise
  // (no reports, a read to make again, our own write still settling) the
  // clipboard is polled every kPollInterval.
  void wait_for_next_poll(std::chrono::steady_clock::time_point last_poll, const std::stop_token& stop) {
    try {
      if (clipboard_) {
        const bool idle = clipboard_->reports_changes() && poller_.settled();
        clipboard_->wait_for_change_or_stop(idle ? kIdleWait : kPollInterval, stop);
      } else {
        sleep_until(std::chrono::steady_clock::now() + kPollInterval, stop);
      }
    } catch (...) {
      std::fprintf(stderr, "orvane: clipboard announcement lost\n");
    }
    sleep_until(last_poll + kMinimumGap, stop);
  }

  // A clipboard that cannot be opened is said once (and again should the
  // reason change), then tried again at every poll.
  bool open() {
    Result<std::shared_ptr<Clipboard>> opened = open_ ? open_() : fail("no clipboard");
    if (opened && *opened) {
      if (!last_open_error_.empty()) tell(report_, "clipboard available again");
      last_open_error_.clear();
      clipboard_ = std::move(*opened);
      return true;
    }
    const std::string error = opened ? "no clipboard" : opened.error();
    if (error != last_open_error_) tell(report_, "clipboard unavailable: " + error);
    last_open_error_ = error;
    return false;
  }

  void poll_once() {
    std::vector<Capture> captures = poller_.poll(*clipboard_);
    for (const std::string& note : poller_.take_notes()) tell(report_, note);
    if (auto decision = poller_.take_decision()) tell(decisions_, *decision);
    for (const Capture& capture : captures) {
      // Holding the content is an optimisation; failing it must not cost
      // the announcement.
      try {
        if (before_announcing_) before_announcing_(capture);
      } catch (...) {
        tell(report_, "a capture could not be held for storing; the page sends it back");
      }
      // A failed emission loses that one announcement; the content stays
      // remembered so it is not sent again and again.
      try {
        app_->emit_payload(kClipboardChangedEvent, capture.event_payload());
      } catch (...) {
        tell(report_, "clipboard announcement lost");
      }
    }
    // The read's pixels and copies are freed; the announced content lives
    // on in buffers of its own until the page has stored it.
    if (poller_.read_large_content()) base::release_freed_memory();
  }

  shell::AppHandle app_;
  ClipboardOpener open_;
  MonitorReport report_;
  AnnounceHook before_announcing_;
  MonitorReport decisions_;
  std::shared_ptr<Clipboard> clipboard_;
  ClipboardPoller poller_;
  std::string last_open_error_;
  std::stop_source stop_;
  std::mutex stop_mutex_;
  std::thread thread_;
};

}  // namespace

Result<std::shared_ptr<ClipboardMonitor>> start_clipboard_monitor(shell::AppHandle app, ClipboardOpener open,
                                                                  MonitorReport report, AnnounceHook before_announcing,
                                                                  MonitorReport decisions,
                                                                  std::shared_ptr<const CaptureFlags> flags) {
  if (!app || !open) return fail("clipboard monitor: no application or no clipboard");
  try {
    auto monitor =
        std::make_shared<MonitorThread>(std::move(app), std::move(open), std::move(report),
                                        std::move(before_announcing), std::move(decisions), std::move(flags));
    monitor->start();
    return monitor;
  } catch (const std::system_error& error) {
    return fail(std::string("clipboard monitor: cannot start its thread: ") + error.what());
  }
}

Result<std::shared_ptr<ClipboardMonitor>> start_clipboard_monitor(shell::AppHandle app,
                                                                  std::shared_ptr<Clipboard> clipboard,
                                                                  AnnounceHook before_announcing) {
  if (!clipboard) return fail("clipboard monitor: no application or no clipboard");
  return start_clipboard_monitor(
      std::move(app), [clipboard = std::move(clipboard)]() -> Result<std::shared_ptr<Clipboard>> { return clipboard; },
      {}, std::move(before_announcing));
}

}  // namespace orvane::clipboard
