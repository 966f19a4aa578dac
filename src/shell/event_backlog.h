// Events emitted before the page has ever listened to them. The page
// subscribes a moment after it loads, while the core is already running: a
// capture announced in between would otherwise be lost for good (the monitor
// does not announce the same content twice).
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/event_payload.h"

namespace orvane::shell {

class EventBacklog {
 public:
  using Payload = EventPayload;

  // At most this many events are held per name; older ones are dropped.
  static constexpr size_t kLimit = 32;

  // True when the event can go to the page now: something has listened to
  // it before. Otherwise the payload is held.
  bool deliver_or_hold(std::string_view event, const Payload& payload);

  // Marks the event as listened to; answers what was held for it, oldest
  // first.
  std::vector<Payload> listened(std::string_view event);

  // Holds a payload whose delivery failed, as if nothing had listened yet.
  void hold(std::string_view event, const Payload& payload);

  // The page went away with all its listeners: hold every event again until
  // the next page listens.
  void forget_listeners();

 private:
  void hold_locked(std::string_view event, const Payload& payload);

  std::mutex mutex_;
  std::set<std::string, std::less<>> listened_;
  std::map<std::string, std::vector<Payload>, std::less<>> held_;
};

}  // namespace orvane::shell
