/*
 * Tracks, under one mutex, which event names the page has listened to, and holds up to kLimit
 * payloads per name not yet heard. listened() marks a name and hands over what was held for it;
 * deliver_or_hold() then passes that name through until forget_listeners() clears every mark.
 */
#include "shell/event_backlog.h"

namespace orvane::shell {

bool EventBacklog::deliver_or_hold(std::string_view event, const Payload& payload) {
  std::lock_guard lock(mutex_);
  if (listened_.contains(event)) return true;
  hold_locked(event, payload);
  return false;
}

void EventBacklog::hold(std::string_view event, const Payload& payload) {
  std::lock_guard lock(mutex_);
  hold_locked(event, payload);
}

void EventBacklog::hold_locked(std::string_view event, const Payload& payload) {
  auto& held = held_[std::string(event)];
  // When full, the oldest payload goes, so each name keeps at most the 32 newest.
  if (held.size() == kLimit) held.erase(held.begin());
  held.push_back(payload);
}

void EventBacklog::forget_listeners() {
  std::lock_guard lock(mutex_);
  listened_.clear();
}

std::vector<EventBacklog::Payload> EventBacklog::listened(std::string_view event) {
  std::lock_guard lock(mutex_);
  listened_.emplace(event);
  std::vector<Payload> held;
  if (auto it = held_.find(event); it != held_.end()) {
    held = std::move(it->second);
    held_.erase(it);
  }
  return held;
}

}  // namespace orvane::shell
