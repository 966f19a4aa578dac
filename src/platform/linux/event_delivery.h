// Calls the page's event entry points, in the order the events were sent.
//
// A payload passes as a script argument, and WebKit copies an argument three
// times over in this process on its way (a script string, its serialised
// form, the message): a 100 MB capture cost 600 MB here. A payload with a
// large text member therefore goes in slices, one call each, each sent once
// the one before has arrived, so only a slice is ever copied at a time; the
// last call carries the other members and has the page join the text.
// Events sent meanwhile wait their turn.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/event_payload.h"

namespace orvane::platform {

// A text member from this size on travels in slices of this size.
inline constexpr size_t kEventSliceBytes = size_t{4} << 20;

// One call of a page function: its body and its string arguments by name.
struct PageCall {
  const char* body;
  std::vector<std::pair<std::string, std::string>> arguments;
};

class EventDelivery {
 public:
  // Told of each event that did not reach the page (its web process died on
  // the way, the page refused it).
  using Undelivered = std::function<void(const std::string& event, const shell::EventPayload& payload)>;
  // Makes a call on the page and tells `done` once it has arrived (true) or
  // failed (false); `done` runs on the main thread, later, never inside.
  using Caller = std::function<void(PageCall call, std::function<void(bool delivered)> done)>;

  EventDelivery(WebKitWebView* view, Undelivered undelivered);
  // For tests: calls go to `caller` instead of a web view.
  EventDelivery(Caller caller, Undelivered undelivered);

  // Main thread only.
  void send(std::string event, shell::EventPayload payload);

 private:
  struct Sliced;

  void send_next();
  void send_whole(const std::string& event, const shell::EventPayload& payload);
  void send_slice(std::shared_ptr<Sliced> sliced);
  Caller caller_;
  Undelivered undelivered_;
  std::deque<std::pair<std::string, shell::EventPayload>> waiting_;
  bool slicing_ = false;  // a sliced payload is on its way
  uint64_t last_id_ = 0;
};

}  // namespace orvane::platform
