/*
 * Runs the clipboard work on one X connection. `ClipboardSession::open` makes the connection and
 * builds a session whose `SelectionOwner` and `SelectionReader` both use it. `process_pending`
 * drains the queued events through `dispatch`, which hands each one to the owner, the reader, the
 * time probe or the hooks. `pump_until` repeats that between short polls, so a reader waiting on a
 * blocking step still lets other events be served. `own` first learns the server time through a
 * zero-length property append, then takes the selection and waits for its own owner-change report;
 * `own_at` skips that time round trip.
 */
#include "platform/linux/clipboard/clipboard_session.h"

#include <poll.h>
#include "platform/linux/clipboard/xlib.h"

#include <algorithm>

namespace orvane::x11_clipboard {
namespace {

// Longest single poll in `pump_until`: at most 5 ms pass before events, `done()` and the deadline
// are checked again.
constexpr std::chrono::milliseconds kCancelCheckEvery{5};

}  // namespace

// A connection failure returns its error unchanged; the constructor is private, so this is the
// only way to build a session.
Result<std::unique_ptr<ClipboardSession>> ClipboardSession::open(const std::string& display_name,
                                                                 std::chrono::milliseconds stall_timeout,
                                                                 std::chrono::milliseconds read_deadline,
                                                                 bool use_xfixes, SessionHooks hooks) {
  auto connection = XConnection::open(display_name, use_xfixes);
  if (!connection) return std::unexpected(connection.error());
  return std::unique_ptr<ClipboardSession>(
      new ClipboardSession(std::move(*connection), stall_timeout, read_deadline, std::move(hooks)));
}

// Order matters: `owner_` and `reader_` are built from `*connection_` and `reader_` takes
// `hooks_.cancel_reads`, so `connection_` and `hooks_` must be declared, and so initialised,
// before them.
ClipboardSession::ClipboardSession(std::unique_ptr<XConnection> connection, std::chrono::milliseconds stall_timeout,
                                   std::chrono::milliseconds read_deadline, SessionHooks hooks)
    : connection_(std::move(connection)),
      stall_timeout_(stall_timeout),
      hooks_(std::move(hooks)),
      owner_(*connection_),
      reader_(*connection_, *this, stall_timeout, read_deadline, kReadLimit, hooks_.cancel_reads) {}

void ClipboardSession::process_pending() {
  Display* display = connection_->display();
  // XNextEvent only when an event is queued: on a broken connection it
  // would otherwise read from nothing.
  while (!connection_->broken() && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    dispatch(event);
  }
  // Runs even when no event came, which is why callers use `next_deadline` to know when to call
  // again.
  if (!connection_->broken()) owner_.drop_stalled(Clock::now());
  // Fires on every call, even one that handled nothing.
  if (hooks_.alive) hooks_.alive();
}

bool ClipboardSession::pump_until(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    process_pending();
    if (done()) return true;
    if (connection_->broken()) return false;
    auto now = Clock::now();
    if (now >= deadline) return false;
    // Short slices, so that a reason to cut the read short (one of our
    // writes waiting) is seen at once, not when the owner next speaks.
    auto wake = std::min(deadline, now + kCancelCheckEvery);
    // A pending owner deadline can shorten the wait, so stalled transfers are dropped on time.
    if (auto due = owner_.next_deadline()) wake = std::min(wake, *due);
    // Sends requests buffered by the handlers or the reader before sleeping; left in the buffer,
    // the server would never answer them.
    XFlush(connection_->display());
    // Rounding up keeps a sub-millisecond remainder from becoming a 0 ms busy loop, and clamping
    // at zero keeps a deadline already past from turning into a negative, never-ending poll.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero()));
    pollfd descriptor{connection_->fd(), POLLIN, 0};
    ::poll(&descriptor, 1, static_cast<int>(wait.count()));
  }
}

void ClipboardSession::dispatch(XEvent& event) {
  const Window window = connection_->window();
  switch (event.type) {
    case SelectionRequest: owner_.on_request(event.xselectionrequest); return;
    case SelectionClear: owner_.on_clear(event.xselectionclear); return;
    case SelectionNotify: reader_.on_selection_notify(event.xselection); return;
    case PropertyNotify: {
      const XPropertyEvent& property = event.xproperty;
      // Property changes on other windows go to the owner. On our own window the time probe is
      // recorded, and only new values reach the reader.
      if (property.window != window) {
        owner_.on_requestor_property(property);
      } else if (property.atom == connection_->atoms().time_probe) {
        probe_time_ = property.time;
      } else if (property.state == PropertyNewValue) {
        reader_.on_property_new_value(property.atom);
      }
      return;
    }
    default:
      if (connection_->has_xfixes() && event.type == connection_->xfixes_event_base() + XFixesSelectionNotify) {
        const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (hooks_.owner_changed) hooks_.owner_changed();
        const bool quit =
            change.subtype == XFixesSelectionWindowDestroyNotify || change.subtype == XFixesSelectionClientCloseNotify;
        // Only a departure that left no owner calls `owner_quit`, passing the server timestamp
        // that `own_at` can take the selection at.
        if (quit && change.owner == None && hooks_.owner_quit) hooks_.owner_quit(change.timestamp);
      }
      return;
  }
}

Result<Time> ClipboardSession::server_time() {
  // Appending nothing to a property still produces a PropertyNotify, and
  // that carries the server's clock.
  probe_time_.reset();
  XChangeProperty(connection_->display(), connection_->window(), connection_->atoms().time_probe, XA_INTEGER, 8,
                  PropModeAppend, nullptr, 0);
  // The probe was reset first, so only the PropertyNotify from this append can satisfy the wait,
  // which lasts at most `stall_timeout_`.
  if (!pump_until([&] { return probe_time_.has_value(); }, Clock::now() + stall_timeout_)) {
    return fail(connection_->broken() ? "the X connection was lost" : "the X server did not report its time");
  }
  return *probe_time_;
}

Status ClipboardSession::own_at(OfferedContent content, Time time) {
  if (auto status = owner_.own(std::move(content), time); !status) return status;
  XFlush(connection_->display());
  return {};
}

Status ClipboardSession::own(OfferedContent content) {
  auto time = server_time();
  if (!time) return std::unexpected(time.error());
  if (auto status = owner_.own(std::move(content), *time); !status) return status;
  // Let the owner-change report of our own take arrive before returning, so
  // the change serial has moved by the time the caller looks.
  XSync(connection_->display(), False);
  // `XSync` only brings the report into Xlib's queue; `process_pending` dispatches it, which calls
  // `owner_changed`.
  process_pending();
  return {};
}

}  // namespace orvane::x11_clipboard
