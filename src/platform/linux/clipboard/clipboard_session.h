// Everything done on one X connection: dispatching its events, owning the
// selection and reading it. Used only by the service thread; when the
// connection breaks the session is thrown away and a new one opened.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/clipboard/content_reads.h"
#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/offered_content.h"
#include "platform/linux/clipboard/selection_owner.h"
#include "platform/linux/clipboard/selection_owner_app.h"
#include "platform/linux/clipboard/selection_reader.h"
#include "platform/linux/clipboard/x_connection.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

struct SessionHooks {
  // A new CLIPBOARD owner was reported (ours included).
  std::function<void()> owner_changed;
  // The session is making progress; lets callers tell busy from hung.
  std::function<void()> alive;
  // The owner went away (its window destroyed, its client closed) and left
  // the clipboard empty; `time` is the server's time of that report. Called
  // after owner_changed.
  std::function<void(Time time)> owner_quit;
  // Asked while a read waits: true cuts the read short.
  std::function<bool()> cancel_reads;
};

class ClipboardSession final : public EventPump {
 public:
  // Reads larger than this are refused rather than exhausting memory.
  static constexpr size_t kReadLimit = size_t{1} << 30;

  static Result<std::unique_ptr<ClipboardSession>> open(const std::string& display_name,
                                                        std::chrono::milliseconds stall_timeout,
                                                        std::chrono::milliseconds read_deadline, bool use_xfixes,
                                                        SessionHooks hooks);

  bool broken() const { return connection_->broken(); }
  int fd() const { return connection_->fd(); }
  // Events Xlib has read from the socket and not yet handed out: polling the
  // socket does not see them, so they must be handled before any wait.
  bool has_queued_events() const { return !connection_->broken() && XQLength(connection_->display()) > 0; }
  bool tracks_owner_changes() const { return connection_->has_xfixes(); }

  // Handles every event that has arrived, without blocking.
  void process_pending();
  // When process_pending() must run again even if nothing arrives.
  std::optional<Clock::time_point> next_deadline() const { return owner_.next_deadline(); }

  bool pump_until(const std::function<bool()>& done, Clock::time_point deadline) override;

  // What we own, or null when another client owns the clipboard.
  const OfferedContent* owned() const { return owner_.content(); }
  Status own(OfferedContent content);
  // Takes the selection at a time the server reported (an owner-change
  // report), without the round trip that learns the time: the fastest way
  // to fill a clipboard its owner left empty.
  Status own_at(OfferedContent content, Time time);

  ReadResult<TargetList> targets() { return read_targets(*connection_, reader_); }
  ReadResult<std::string> text(const TargetList& t) { return read_text(*connection_, reader_, t); }
  ReadResult<shell::RgbaImage> image(const TargetList& t, const ImageDecoder& decode) {
    return read_image(*connection_, reader_, t, decode);
  }
  ReadResult<std::optional<std::string>> named(const TargetList& t, const std::string& target) {
    return read_named(*connection_, reader_, t, target);
  }
  ReadResult<bool> secret_mark(const TargetList& t) { return read_secret_mark(*connection_, reader_, t); }
  // The application owning CLIPBOARD (see selection_owner_app.h).
  std::optional<clipboard::OwnerApp> owner_app() {
    return selection_owner_app(connection_->display(),
                               XGetSelectionOwner(connection_->display(), connection_->atoms().clipboard));
  }

 private:
  ClipboardSession(std::unique_ptr<XConnection> connection, std::chrono::milliseconds stall_timeout,
                   std::chrono::milliseconds read_deadline, SessionHooks hooks);
  void dispatch(XEvent& event);
  Result<Time> server_time();

  std::unique_ptr<XConnection> connection_;
  std::chrono::milliseconds stall_timeout_;
  SessionHooks hooks_;
  SelectionOwner owner_;
  SelectionReader reader_;
  std::optional<Time> probe_time_;
};

}  // namespace orvane::x11_clipboard
