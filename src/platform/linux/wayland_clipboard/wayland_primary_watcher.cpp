#include "platform/linux/wayland_clipboard/wayland_primary_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

#include "platform/linux/clipboard_core/read_limits.h"
#include "platform/linux/wayland_clipboard/offered_content.h"

namespace orvane::wayland_clipboard {
namespace {

using Clock = std::chrono::steady_clock;

class WaylandPrimaryWatcher final : public clipboard::SelectionWatch {
 public:
  WaylandPrimaryWatcher(std::string display_name, std::unique_ptr<DataControlSession> session,
                        clipboard::SelectionWatchHooks hooks, int wake_fd)
      : display_name_(std::move(display_name)), hooks_(std::move(hooks)), wake_fd_(wake_fd) {
    adopt(std::move(session));
    thread_ = std::thread([this]() noexcept { run(); });
  }

  ~WaylandPrimaryWatcher() override {
    stopping_.store(true);
    const uint64_t one = 1;
    (void)::write(wake_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(wake_fd_);
  }

  WaylandPrimaryWatcher(const WaylandPrimaryWatcher&) = delete;
  WaylandPrimaryWatcher& operator=(const WaylandPrimaryWatcher&) = delete;

 private:
  void adopt(std::unique_ptr<DataControlSession> session) {
    session_ = std::move(session);
    session_->on_primary_selection([this] {
      ++changes_;
      settle_at_ = Clock::now() + clipboard_core::kSelectionSettle;
    });
    // The selection the compositor announced on connecting is not read: it
    // was made before the watch began (as on X11).
    settle_at_.reset();
  }

  void run() {
    try {
      while (!stopping_.load()) {
        if (!session_) {
          wait_to_reconnect();
          continue;
        }
        pump(time_to_settle());
        if (session_ && settle_at_ && Clock::now() >= *settle_at_) {
          settle_at_.reset();
          read_settled();
        }
      }
    } catch (const std::exception& error) {
      tell(std::string("selected text is no longer kept: ") + error.what());
    } catch (...) {
      tell("selected text is no longer kept");
    }
  }

  // With nothing changing the thread does not wake at all.
  std::chrono::milliseconds time_to_settle() const {
    if (!settle_at_) return std::chrono::milliseconds(-1);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*settle_at_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
  }

  // Handles what the compositor sent; answers what was seen on `extra_fd`.
  short pump(std::chrono::milliseconds timeout, int extra_fd = -1) {
    auto pumped = session_->pump(timeout, wake_fd_, extra_fd, POLLIN);
    if (!pumped) {
      session_.reset();
      settle_at_.reset();
      tell("selected text: the Wayland compositor is lost (" + pumped.error() + "); connecting again every " +
           std::to_string(clipboard_core::kReconnectEvery.count()) + " s");
      return 0;
    }
    return *pumped;
  }

  void wait_to_reconnect() {
    pollfd wake{wake_fd_, POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(std::chrono::milliseconds(clipboard_core::kReconnectEvery).count()));
    if (stopping_.load()) return;
    auto session = DataControlSession::connect(display_name_, true);
    if (!session) return;
    adopt(std::move(*session));
    tell("selected text: the Wayland compositor is back");
  }

  void read_settled() {
    if (hooks_.wanted && !hooks_.wanted()) return;
    // Data control does not say who owns the selection: nothing to ask
    // `ignored`, no application to name. Our own (a paste into a terminal
    // puts the entry on PRIMARY through X11, which XWayland carries here)
    // is told by the type we offer beside it.
    const auto offered = session_->selection_types(Selection::Primary);
    if (std::ranges::find(offered, clipboard::kOwnSelectionType) != offered.end()) return;
    std::optional<std::string> type;
    for (const auto& wanted : text_mime_types()) {
      if (std::ranges::find(offered, wanted) != offered.end()) {
        type = wanted;
        break;
      }
    }
    if (!type) return;
    auto text = receive(*type);
    if (!text || text->empty()) return;
    if (hooks_.selected) hooks_.selected(std::move(*text), std::nullopt);
  }

  // The selection's text, read until the owner closes the pipe, under the
  // clipboard's stall timeout and deadline. Nothing when it fails, grows too
  // large, or the selection changes meanwhile (the change is read once it
  // settles).
  std::optional<std::string> receive(const std::string& type) {
    const uint64_t at_change = changes_;
    auto pipe = session_->start_receive(type, Selection::Primary);
    if (!pipe) return std::nullopt;
    const auto give_up_at = Clock::now() + clipboard_core::kReadDeadline;
    auto stalled_at = Clock::now() + clipboard_core::kStallTimeout;
    std::string text;
    char buffer[64 << 10];
    for (;;) {
      const ssize_t n = ::read(pipe->get(), buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > clipboard_core::kSelectionReadLimit) {
          tell("selected text larger than 16 MiB is not kept");
          return std::nullopt;
        }
        stalled_at = Clock::now() + clipboard_core::kStallTimeout;
        continue;
      }
      if (n == 0) {
        // An owner that lost the selection meanwhile may close half-way.
        pump(std::chrono::milliseconds(0));
        if (!session_ || changes_ != at_change) return std::nullopt;
        return text;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return std::nullopt;
      const auto now = Clock::now();
      if (now >= give_up_at || now >= stalled_at) {
        tell("selected text: its owner did not send it in time; it is read again at its next change");
        return std::nullopt;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(give_up_at, stalled_at) - now);
      pump(std::max(left, std::chrono::milliseconds(1)), pipe->get());
      if (!session_ || changes_ != at_change || stopping_.load()) return std::nullopt;
    }
  }

  void tell(const std::string& line) {
    try {
      if (hooks_.report) hooks_.report(line);
    } catch (...) {
      // The log failing must not end the watch.
    }
  }

  const std::string display_name_;
  clipboard::SelectionWatchHooks hooks_;
  int wake_fd_;
  std::atomic<bool> stopping_{false};
  // Watcher thread only (set up before it starts).
  std::unique_ptr<DataControlSession> session_;
  uint64_t changes_ = 0;
  std::optional<Clock::time_point> settle_at_;
  std::thread thread_;
};

}  // namespace

std::expected<std::unique_ptr<clipboard::SelectionWatch>, ConnectError> watch_wayland_primary(
    const std::string& display_name, clipboard::SelectionWatchHooks hooks) {
  auto session = DataControlSession::connect(display_name, true);
  if (!session) return std::unexpected(session.error());
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    return std::unexpected(
        ConnectError{ConnectFailure::NoCompositor, "cannot make the selection watcher's wake-up descriptor"});
  }
  return std::unique_ptr<clipboard::SelectionWatch>(
      std::make_unique<WaylandPrimaryWatcher>(display_name, std::move(*session), std::move(hooks), wake));
}

}  // namespace orvane::wayland_clipboard
