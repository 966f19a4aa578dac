// Asks the CLIPBOARD owner to convert to one target and collects the answer,
// including INCR transfers. Two deadlines bound a read: `stall_timeout`
// without progress, restarted by every piece, and `read_deadline` for the
// whole read, so an owner that trickles a few bytes a second cannot hold the
// service for longer than that. A read is also cut short at once when
// `cancelled` says so (a new owner, one of our writes waiting).
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <chrono>
#include <functional>
#include <optional>

#include "platform/linux/clipboard/core_names.h"
#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/x_connection.h"

namespace orvane::x11_clipboard {

class SelectionReader {
 public:
  SelectionReader(XConnection& connection, EventPump& pump, std::chrono::milliseconds stall_timeout,
                  std::chrono::milliseconds read_deadline, size_t size_limit, std::function<bool()> cancelled);

  // Which selection the reads ask (CLIPBOARD unless told).
  void read_from(Atom selection) { selection_ = selection; }

  // The owner's answer for `target`, whatever type the owner gave it.
  ReadResult<Property> read(Atom target);

  // Fed by the event dispatcher.
  void on_selection_notify(const XSelectionEvent& event);
  void on_property_new_value(Atom property);

 private:
  ReadResult<Property> receive_incremental(Atom property, size_t expected_size, Clock::time_point give_up);
  // Waits for `done`; false when the read must end instead.
  bool wait_for(const std::function<bool()>& done, Clock::time_point give_up);
  ReadError why_it_ended(const std::string& what) const;

  XConnection& connection_;
  EventPump& pump_;
  std::chrono::milliseconds stall_timeout_;
  std::chrono::milliseconds read_deadline_;
  size_t size_limit_;
  std::function<bool()> cancelled_;
  size_t next_property_ = 0;
  std::optional<XSelectionEvent> notify_;
  Atom watched_property_ = None;
  Atom selection_ = None;
  bool new_value_ = false;
};

}  // namespace orvane::x11_clipboard
