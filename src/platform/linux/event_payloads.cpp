#include "platform/linux/event_payloads.h"

namespace orvane::platform {

std::string EventPayloads::offer(std::shared_ptr<const std::string> text) {
  std::string path = std::string(kEventPayloadPath) + std::to_string(++last_);
  offered_.emplace(path, std::move(text));
  return path;
}

std::shared_ptr<const std::string> EventPayloads::take(std::string_view path) {
  const auto found = offered_.find(path);
  if (found == offered_.end()) return nullptr;
  auto text = std::move(found->second);
  offered_.erase(found);
  return text;
}

void EventPayloads::withdraw(std::string_view path) {
  if (const auto found = offered_.find(path); found != offered_.end()) offered_.erase(found);
}

EventPayloads& event_payloads() {
  static EventPayloads payloads;
  return payloads;
}

}  // namespace orvane::platform
