/*
 * Keeps the one global shortcut in step with the setting. start reads the stored value, and change
 * and turn_off come from the settings page; each grabs or releases the combination through the
 * desktop. Every field is guarded by mutex_, and state_locked assumes the caller holds it.
 * current_ is what the desktop granted, wanted_ what was asked for, and error_ the last failure
 * the settings row shows.
 */
#include "keys/shortcut_registration.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "keys/accelerator.h"
#include "keys/desktop_notice.h"

namespace orvane::keys {
namespace {

void report(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

}  // namespace

void ShortcutRegistration::start(const shell::AppHandle& app, std::string_view stored) {
  std::lock_guard lock(mutex_);
  app_ = app;
  auto wanted = shortcut_from_setting(stored);
  if (!wanted) {
    error_ = wanted.error();
    report("global shortcut: " + error_);
    return;
  }
  wanted_ = *wanted;
  if (!wanted_) {
    diagnostics::debug_log("global shortcut: turned off");
    return;
  }
  // A refused grab leaves wanted_ set and current_ empty, so the state shows the label with
  // registered false and the error.
  if (auto grabbed = grab(*wanted_); !grabbed) {
    error_ = grabbed.error();
    report("global shortcut: " + error_);
    return;
  }
  current_ = wanted_;
  diagnostics::debug_log("global shortcut: " + accelerator_label(*current_));
}

Result<nlohmann::json> ShortcutRegistration::change(std::string_view text) {
  auto wanted = shortcut_from_setting(text);
  if (!wanted) return std::unexpected(wanted.error());
  // Returned before locking: turn_off takes mutex_ itself, and a std::mutex cannot be locked twice
  // by one thread.
  if (!*wanted) return turn_off();
  std::lock_guard lock(mutex_);
  // On failure current_, wanted_ and error_ are left untouched, so the state still reports the
  // previous combination.
  if (auto grabbed = grab(**wanted); !grabbed) {
    report("global shortcut: " + grabbed.error());
    return std::unexpected(grabbed.error());
  }
  current_ = wanted_ = *wanted;
  error_.clear();
  diagnostics::debug_log("global shortcut: " + accelerator_label(*current_));
  return state_locked();
}

nlohmann::json ShortcutRegistration::turn_off() {
  std::lock_guard lock(mutex_);
  if (app_ && app_->desktop_keys()) app_->desktop_keys()->release_shortcut();
  current_.reset();
  wanted_.reset();
  error_.clear();
  diagnostics::debug_log("global shortcut: turned off");
  return state_locked();
}

nlohmann::json ShortcutRegistration::state() const {
  std::lock_guard lock(mutex_);
  return state_locked();
}

Status ShortcutRegistration::grab(const shell::Accelerator& combination) {
  shell::DesktopKeys* keys = app_ ? app_->desktop_keys() : nullptr;
  if (!keys) return fail("Global shortcuts are not available on this desktop");
  auto grabbed = keys->grab_shortcut(combination,
                                     [on_press = on_press_, app = std::weak_ptr(app_)](const shell::TrayIconEvent& at) {
                                       if (auto strong = app.lock()) on_press(strong, at);
                                     });
  if (!grabbed) return fail(fmt::format("{} {}", accelerator_label(combination), grabbed.error()));
  return {};
}

nlohmann::json ShortcutRegistration::state_locked() const {
  // Shows the granted combination, or else the one asked for but refused.
  const auto& shown = current_ ? current_ : wanted_;
  nlohmann::json state = {
      {"shortcut", shown ? nlohmann::json(accelerator_label(*shown)) : nlohmann::json(nullptr)},
      {"registered", current_.has_value()},
      {"error", error_.empty() ? nlohmann::json(nullptr) : nlohmann::json(error_)},
  };
  if (app_ && app_->desktop_keys()) add_desktop_notice(state, app_->desktop_keys()->notice(), current_.has_value());
  return state;
}

}  // namespace orvane::keys
