/*
 * Delivers tray events to the main loop and builds click events from a bare point. Both relays
 * post a lambda that holds only a weak pointer to the handler, so a post that runs after its relay
 * is destroyed or replaced calls nothing.
 */
#include "platform/linux/tray/tray_item.h"

#include <tuple>

#include "platform/linux/main_thread.h"
#include "platform/linux/tray/gdk_screen_info.h"

namespace orvane::linux_tray {

EventRelay::EventRelay(std::function<void(const shell::TrayIconEvent&)> handler)
    : handler_(std::make_shared<std::function<void(const shell::TrayIconEvent&)>>(std::move(handler))) {}

void EventRelay::post(shell::TrayIconEvent event) const {
  platform::post_to_main([weak = std::weak_ptr(handler_), event = std::move(event)] {
    const auto handler = weak.lock();
    if (handler && *handler) (*handler)(event);
  });
}

shell::TrayIconEvent click_at_point(const std::string& id, shell::MouseButton button, double x, double y) {
  shell::TrayIconEvent event;
  event.kind = shell::TrayIconEvent::Kind::Click;
  event.id = id;
  event.position = {x, y};
  event.button = button;
  event.button_state = shell::MouseButtonState::Up;
  // With no monitor under the point, the fallback is a 34-pixel square centred horizontally with
  // its top at the point: a click at (100, 50) gives a box from (83, 50).
  if (const auto monitor = monitor_area_at(x, y)) {
    event.rect = icon_rect_from_point(x, y, *monitor);
  } else {
    event.rect = {shell::PhysicalPosition{static_cast<int32_t>(x) - 17, static_cast<int32_t>(y)},
                  shell::PhysicalSize{34, 34}};
  }
  return event;
}

ChoiceRelay::ChoiceRelay(std::function<void(const shell::TrayMenuChoice&)> handler)
    : handler_(std::make_shared<std::function<void(const shell::TrayMenuChoice&)>>(std::move(handler))) {}

void ChoiceRelay::post(shell::TrayMenuChoice choice) const {
  // A default-constructed relay has no handler and posts nothing.
  if (!handler_) return;
  platform::post_to_main([weak = std::weak_ptr(handler_), choice = std::move(choice)] {
    const auto handler = weak.lock();
    if (handler && *handler) (*handler)(choice);
  });
}

shell::TrayMenuChoice choice_at_pointer(const std::string& icon_id, const std::string& item) {
  double x = 0;
  double y = 0;
  // If the pointer cannot be read, the choice is reported at (0, 0).
  if (const auto pointer = pointer_position()) std::tie(x, y) = *pointer;
  return {.item = item, .click = click_at_point(icon_id, shell::MouseButton::Left, x, y)};
}

}  // namespace orvane::linux_tray
