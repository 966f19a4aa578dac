#include "clipboard/monitor.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "clipboard/payload.h"
#include "clipboard/poller.h"

namespace orvane::clipboard {
namespace {

// However a clipboard's wait behaves (one that returns at once for a change
// already seen, say), the monitor never polls faster than this.
constexpr std::chrono::milliseconds kMinimumGap{25};

void wait_for_next_poll(Clipboard* clipboard, std::chrono::steady_clock::time_point last_poll) {
  try {
    if (clipboard) {
      clipboard->wait_for_change(kPollInterval);
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  } catch (...) {
    std::fprintf(stderr, "orvane: clipboard announcement lost\n");
  }
  std::this_thread::sleep_until(last_poll + kMinimumGap);
}

void tell(const MonitorReport& report, const std::string& line) noexcept {
  try {
    if (report) report(line);
  } catch (...) {
    // The log itself failed: stderr is all that is left.
    std::fprintf(stderr, "orvane: %s\n", line.c_str());
  }
}

class MonitorThread {
 public:
  MonitorThread(shell::AppHandle app, ClipboardOpener open, MonitorReport report, AnnounceHook before_announcing)
      : app_(std::move(app)),
        open_(std::move(open)),
        report_(std::move(report)),
        before_announcing_(std::move(before_announcing)) {}

  void run() noexcept {
    auto last_poll = std::chrono::steady_clock::now();
    for (;;) {
      wait_for_next_poll(clipboard_.get(), last_poll);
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

 private:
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
  }

  shell::AppHandle app_;
  ClipboardOpener open_;
  MonitorReport report_;
  AnnounceHook before_announcing_;
  std::shared_ptr<Clipboard> clipboard_;
  ClipboardPoller poller_;
  std::string last_open_error_;
};

}  // namespace

Status start_clipboard_monitor(shell::AppHandle app, ClipboardOpener open, MonitorReport report,
                               AnnounceHook before_announcing) {
  if (!app || !open) return fail("clipboard monitor: no application or no clipboard");
  try {
    auto monitor = std::make_shared<MonitorThread>(std::move(app), std::move(open), std::move(report),
                                                   std::move(before_announcing));
    std::thread([monitor]() noexcept { monitor->run(); }).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("clipboard monitor: cannot start its thread: ") + error.what());
  }
  return {};
}

Status start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard,
                               AnnounceHook before_announcing) {
  if (!clipboard) return fail("clipboard monitor: no application or no clipboard");
  return start_clipboard_monitor(
      std::move(app), [clipboard = std::move(clipboard)]() -> Result<std::shared_ptr<Clipboard>> { return clipboard; },
      {}, std::move(before_announcing));
}

}  // namespace orvane::clipboard
