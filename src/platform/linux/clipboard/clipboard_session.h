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
#include "platform/linux/clipboard/selection_reader.h"
#include "platform/linux/clipboard/x_connection.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

struct SessionHooks {
  // A new CLIPBOARD owner was reported (ours included).
  std::function<void()> owner_changed;
  // The session is making progress; lets callers tell busy from hung.
  std::function<void()> alive;
};

class ClipboardSession final : public EventPump {
 public:
  // Reads larger than this are refused rather than exhausting memory.
  static constexpr size_t kReadLimit = size_t{1} << 30;

  static Result<std::unique_ptr<ClipboardSession>> open(const std::string& display_name,
                                                        std::chrono::milliseconds stall_timeout, SessionHooks hooks);

  bool broken() const { return connection_->broken(); }
  int fd() const { return connection_->fd(); }
  bool tracks_owner_changes() const { return connection_->has_xfixes(); }

  // Handles every event that has arrived, without blocking.
  void process_pending();
  // When process_pending() must run again even if nothing arrives.
  std::optional<Clock::time_point> next_deadline() const { return owner_.next_deadline(); }

  bool pump_until(const std::function<bool()>& done, Clock::time_point deadline) override;

  // What we own, or null when another client owns the clipboard.
  const OfferedContent* owned() const { return owner_.content(); }
  Status own(OfferedContent content);

  ReadResult<TargetList> targets() { return read_targets(*connection_, reader_); }
  ReadResult<std::string> text(const TargetList& t) { return read_text(*connection_, reader_, t); }
  ReadResult<shell::RgbaImage> image(const TargetList& t, const ImageDecoder& decode) {
    return read_image(*connection_, reader_, t, decode);
  }
  ReadResult<bool> secret_mark(const TargetList& t) { return read_secret_mark(*connection_, reader_, t); }

 private:
  ClipboardSession(std::unique_ptr<XConnection> connection, std::chrono::milliseconds stall_timeout,
                   SessionHooks hooks);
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
