// Asks the CLIPBOARD owner to convert to one target and collects the answer,
// including INCR transfers, with a deadline that restarts on every piece.
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <chrono>
#include <optional>

#include "platform/linux/clipboard/event_pump.h"
#include "platform/linux/clipboard/read_error.h"
#include "platform/linux/clipboard/x_connection.h"

namespace orvane::x11_clipboard {

class SelectionReader {
 public:
  SelectionReader(XConnection& connection, EventPump& pump, std::chrono::milliseconds stall_timeout,
                  size_t size_limit);

  // The owner's answer for `target`, whatever type the owner gave it.
  ReadResult<Property> read(Atom target);

  // Fed by the event dispatcher.
  void on_selection_notify(const XSelectionEvent& event);
  void on_property_new_value(Atom property);

 private:
  ReadResult<Property> receive_incremental(Atom property);
  ReadError lost_or_timed_out(const std::string& what) const;

  XConnection& connection_;
  EventPump& pump_;
  std::chrono::milliseconds stall_timeout_;
  size_t size_limit_;
  size_t next_property_ = 0;
  std::optional<XSelectionEvent> notify_;
  Atom watched_property_ = None;
  bool new_value_ = false;
};

}  // namespace orvane::x11_clipboard
