// The one system-wide shortcut that toggles the panel: which combination is
// wanted, whether the desktop granted it, and why not when it did not.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app.h"
#include "shell/desktop_keys.h"

namespace orvane::keys {

class ShortcutRegistration {
 public:
  using OnPress = std::function<void(const shell::AppHandle&, const shell::TrayIconEvent&)>;

  explicit ShortcutRegistration(OnPress on_press) : on_press_(std::move(on_press)) {}

  // At start: grabs what the stored setting asks for (empty: turned off).
  // A failure is logged and kept for the settings row to show.
  void start(const shell::AppHandle& app, std::string_view stored);

  // From the settings panel. On success the new combination replaces the old
  // one at once; on failure the old one stays registered and the error names
  // the reason ("Super+V is in use by another application").
  Result<nlohmann::json> change(std::string_view text);
  // Turns the shortcut off.
  nlohmann::json turn_off();

  // {"shortcut": label or null, "registered": bool, "error": text or null}
  nlohmann::json state() const;

 private:
  Status grab(const shell::Accelerator& combination);
  nlohmann::json state_locked() const;

  OnPress on_press_;
  mutable std::mutex mutex_;
  shell::AppHandle app_;
  std::optional<shell::Accelerator> current_;  // granted by the desktop
  std::optional<shell::Accelerator> wanted_;   // asked for at start, maybe not granted
  std::string error_;
};

}  // namespace orvane::keys
