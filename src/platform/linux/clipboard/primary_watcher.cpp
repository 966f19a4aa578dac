/*
 * Watches the PRIMARY selection on an X connection and a thread of its own. `watch_x11_primary`
 * opens the connection, requires XFixes, makes an eventfd and builds a `PrimaryWatcher`. The
 * watcher's thread sleeps in poll on the X socket and the eventfd, then drains events. Each XFixes
 * owner change for PRIMARY sets a settle time, and every later change pushes it back. Once that
 * time passes with no further change, the thread reads TARGETS and then the text, and hands the
 * text to the `selected` hook. The destructor sets `stopping_` and writes the eventfd to wake the
 * thread, then joins it.
 */
#include "platform/linux/clipboard/primary_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "platform/linux/clipboard/content_reads.h"
#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/selection_owner_app.h"
#include "platform/linux/clipboard/selection_reader.h"
#include "platform/linux/clipboard/x_connection.h"
#include "platform/linux/clipboard_core/read_limits.h"

namespace orvane::x11_clipboard {
namespace {

// `EventPump` is inherited privately; only `reader_` uses it, through the reference it is given.
class PrimaryWatcher final : public clipboard::SelectionWatch, private EventPump {
 public:
  PrimaryWatcher(std::unique_ptr<XConnection> connection, clipboard::SelectionWatchHooks hooks, int wake_fd)
      : connection_(std::move(connection)),
        hooks_(std::move(hooks)),
        wake_fd_(wake_fd),
        reader_(*connection_, *this, clipboard_core::kStallTimeout, clipboard_core::kReadDeadline,
                clipboard_core::kSelectionReadLimit, [this] { return stopping_.load(); }) {
    // The reader is pointed at PRIMARY and owner-change reports are requested and flushed before
    // the thread starts waiting. The reader's cancel check is `stopping_`, so destruction cuts a
    // running read short.
    reader_.read_from(XA_PRIMARY);
    XFixesSelectSelectionInput(connection_->display(), connection_->window(), XA_PRIMARY,
                               XFixesSetSelectionOwnerNotifyMask);
    XFlush(connection_->display());
    thread_ = std::thread([this]() noexcept { run(); });
  }

  ~PrimaryWatcher() override {
    // The flag is set first, then the eventfd write wakes a poll that may have no timeout; the
    // write's result is ignored.
    stopping_.store(true);
    const uint64_t one = 1;
    (void)::write(wake_fd_, &one, sizeof one);
    // `wake_fd_` is closed only after the join, because the thread polls it until it exits.
    if (thread_.joinable()) thread_.join();
    ::close(wake_fd_);
  }

 private:
  void run() {
    // Anything thrown ends the watching with a report, instead of escaping the `noexcept` thread
    // function, which would terminate the process.
    try {
      while (!stopping_.load() && !connection_->broken()) {
        wait_for_events();
        drain();
        // `settle_at_` is cleared before reading, so a change that arrives during the read sets a
        // fresh settle time and causes another read.
        if (settle_at_ && Clock::now() >= *settle_at_) {
          settle_at_.reset();
          read_settled();
        }
      }
      // The loop ends on a stop or on a lost connection; only the lost connection is reported.
      if (connection_->broken()) tell("selected text is no longer kept: the X connection was lost");
    } catch (const std::exception& error) {
      tell(std::string("selected text is no longer kept: ") + error.what());
    } catch (...) {
      tell("selected text is no longer kept");
    }
  }

  // Sleeps until an event, the stop, or the settle time of a change: with
  // nothing changing it does not wake at all.
  void wait_for_events() {
    // Events Xlib has already queued are invisible to poll on the socket, so they must be handled
    // first.
    if (XPending(connection_->display()) > 0) return;
    int timeout = -1;
    if (settle_at_) {
      // With 30.2 ms left the poll waits 31 ms; a time already past gives 0, and no settle time
      // leaves -1, which waits indefinitely.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*settle_at_ - Clock::now());
      timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    pollfd descriptors[2] = {{connection_->fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    ::poll(descriptors, 2, timeout);
  }

  void drain() {
    Display* display = connection_->display();
    while (!connection_->broken() && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      dispatch(event);
    }
  }

  void dispatch(XEvent& event) {
    if (event.type == SelectionNotify) {
      reader_.on_selection_notify(event.xselection);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyNewValue) {
      reader_.on_property_new_value(event.xproperty.atom);
    } else if (connection_->has_xfixes() && event.type == connection_->xfixes_event_base() + XFixesSelectionNotify) {
      // Every change restarts the timer, so a drag is read once, after `kSelectionSettle` of
      // quiet.
      const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
      // The connection watches CLIPBOARD too; only PRIMARY matters here.
      if (change.selection == XA_PRIMARY) settle_at_ = Clock::now() + kSelectionSettle;
    }
  }

  // Reads run inside the thread's own loop: events keep being handled,
  // and a change that comes meanwhile plans another read once it settles.
  bool pump_until(const std::function<bool()>& done, Clock::time_point deadline) override {
    for (;;) {
      drain();
      if (done()) return true;
      // `stopping_` also ends the wait, so destruction does not sit out a read's deadline.
      if (connection_->broken() || stopping_.load()) return false;
      const auto now = Clock::now();
      if (now >= deadline) return false;
      XFlush(connection_->display());
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      pollfd descriptors[2] = {{connection_->fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      ::poll(descriptors, 2, static_cast<int>(wait.count()));
    }
  }

  void read_settled() {
    // Nothing is read at all while the `wanted` hook says no.
    if (hooks_.wanted && !hooks_.wanted()) return;
    Display* display = connection_->display();
    const Window owner = XGetSelectionOwner(display, XA_PRIMARY);
    if (owner == None) return;
    std::optional<clipboard::OwnerApp> app = selection_owner_app(display, owner);
    // Our own (the paste puts entries on PRIMARY for terminals).
    if (app && app->pid == static_cast<long>(::getpid())) return;
    if (app && hooks_.ignored && hooks_.ignored(*app)) return;
    auto targets = read_targets(*connection_, reader_);
    // A failed read just drops this change; the next owner change plans another read.
    if (!targets) return;
    auto text = read_text(*connection_, reader_, *targets);
    // Empty text is not reported.
    if (!text || text->empty()) return;
    if (hooks_.selected) hooks_.selected(std::move(*text), std::move(app));
  }

  void tell(const std::string& line) {
    try {
      // Exceptions from the hook are swallowed, because `tell` runs inside catch handlers and at
      // the thread's end.
      if (hooks_.report) hooks_.report(line);
    } catch (...) {
    }
  }

  std::unique_ptr<XConnection> connection_;
  clipboard::SelectionWatchHooks hooks_;
  int wake_fd_;
  std::atomic<bool> stopping_{false};
  SelectionReader reader_;
  std::optional<Clock::time_point> settle_at_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<clipboard::SelectionWatch>> watch_x11_primary(const std::string& display_name,
                                                                     clipboard::SelectionWatchHooks hooks) {
  auto connection = XConnection::open(display_name, true);
  if (!connection) return std::unexpected(connection.error());
  if (!(*connection)->has_xfixes()) return fail("the X server does not report selection changes (no XFixes)");
  // Non-blocking, so the destructor's write never blocks; the watcher takes ownership and closes
  // it.
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return fail("cannot make the selection watcher's wake-up descriptor");
  return std::unique_ptr<clipboard::SelectionWatch>(
      std::make_unique<PrimaryWatcher>(std::move(*connection), std::move(hooks), wake));
}

}  // namespace orvane::x11_clipboard
