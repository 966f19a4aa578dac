// One tray icon as a platform backend realises it.
#pragma once

#include <functional>
#include <memory>

#include "shell/tray.h"

namespace orvane::linux_tray {

enum class TrayBackend { StatusNotifierItem, XEmbed };

class TrayItem {
 public:
  virtual ~TrayItem() = default;
  virtual TrayBackend backend() const = 0;
  // New picture, tooltip and menu. Main thread only.
  virtual void update(const shell::TrayIconAppearance& appearance) = 0;
};

// Hands an icon's events to its handler from the main loop, after the
// callback that produced them has returned (the handler may remove the very
// icon), and not at all once the icon is gone.
class EventRelay {
 public:
  explicit EventRelay(std::function<void(const shell::TrayIconEvent&)> handler);
  void post(shell::TrayIconEvent event) const;

 private:
  std::shared_ptr<std::function<void(const shell::TrayIconEvent&)>> handler_;
};

// Hands a menu choice to its handler from the main loop, like EventRelay.
class ChoiceRelay {
 public:
  ChoiceRelay() = default;
  explicit ChoiceRelay(std::function<void(const shell::TrayMenuChoice&)> handler);
  void post(shell::TrayMenuChoice choice) const;

 private:
  std::shared_ptr<std::function<void(const shell::TrayMenuChoice&)>> handler_;
};

// The choice of menu entry `item`, with the pointer as a left click on the
// icon at the pointer's position (the host shows its menu by the icon).
shell::TrayMenuChoice choice_at_pointer(const std::string& icon_id, const std::string& item);

// A click event whose rectangle is derived from the point (see
// sni_icon_rect.h); used where the host gives no icon geometry.
shell::TrayIconEvent click_at_point(const std::string& id, shell::MouseButton button, double x, double y);

}  // namespace orvane::linux_tray
