// Owns the CLIPBOARD selection and answers every request for it: TARGETS,
// TIMESTAMP, the text targets or image/png, sending large answers in INCR
// pieces no larger than the server accepts.
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/offered_content.h"
#include "platform/linux/clipboard/x_connection.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

class SelectionOwner {
 public:
  // An INCR requestor that stops taking pieces for this long is dropped.
  static constexpr std::chrono::seconds kTransferStall{10};

  explicit SelectionOwner(XConnection& connection);
  ~SelectionOwner();
  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  // Takes the selection at server time `time` (never CurrentTime: the
  // protocol wants a real time so that late requests can be told apart).
  Status own(OfferedContent content, Time time);

  // What we currently own, or null.
  const OfferedContent* content() const { return owned_ ? &owned_->content : nullptr; }

  void on_request(const XSelectionRequestEvent& request);
  void on_clear(const XSelectionClearEvent& clear);
  // PropertyNotify on a requestor's window: drives INCR transfers.
  void on_requestor_property(const XPropertyEvent& event);

  // When the next stalled transfer is due to be dropped, if any runs.
  std::optional<Clock::time_point> next_deadline() const;
  void drop_stalled(Clock::time_point now);

  size_t transfers_running() const { return transfers_.size(); }

 private:
  struct Owned {
    OfferedContent content;
    Time since;
  };
  struct Transfer {
    Atom type;
    SharedBytes data;
    size_t offset = 0;
    Clock::time_point last_progress;
  };
  using TransferKey = std::pair<Window, Atom>;

  // Writes the answer and says whether a property was written.
  bool answer(const XSelectionRequestEvent& request, Atom property);
  std::vector<Atom> offered_targets() const;
  void send(Window requestor, Atom property, Atom type, SharedBytes data);
  void finish(std::map<TransferKey, Transfer>::iterator transfer);
  size_t piece_size() const;

  XConnection& connection_;
  std::optional<Owned> owned_;
  std::map<TransferKey, Transfer> transfers_;
};

}  // namespace orvane::x11_clipboard
