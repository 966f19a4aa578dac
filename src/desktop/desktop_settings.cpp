#include "desktop/desktop_settings.h"

#include <cstdio>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "desktop/autostart.h"
#include "desktop/tray_menu.h"
#include "diagnostics/debug_log.h"
#include "settings/settings_store.h"
#include "sql/config_dir.h"

namespace orvane::desktop {
namespace {

void report(const std::string& line) {
  std::fprintf(stderr, "orvane: %s\n", line.c_str());
  diagnostics::debug_log(line);
}

bool read_flag(const settings::SettingsStore& store, std::string_view key) {
  auto value = store.get(key);
  if (!value) {
    report(fmt::format("cannot read the setting {}: {}", key, value.error()));
    return false;
  }
  return value->has_value() && setting_is_true(**value);
}

void store_or_report(const settings::SettingsStore& store, std::string_view key, std::string_view value) {
  if (auto stored = store.set(key, value); !stored) report(fmt::format("cannot store {}: {}", key, stored.error()));
}

// Whether the session will start something from the entry's place.
bool autostart_entry_present(const std::filesystem::path& entry) {
  std::error_code error;
  return std::filesystem::is_regular_file(entry, error);
}

Status apply_autostart(const DesktopPaths& paths, bool enabled) {
  if (enabled && paths.executable.empty()) return fail("cannot find the running program for the autostart entry");
  return make_autostart_agree(enabled, paths.autostart_entry, paths.executable);
}

}  // namespace

bool setting_is_true(std::string_view value) { return value == "true"; }

const DesktopPaths& process_desktop_paths() {
  static const DesktopPaths paths = [] {
    DesktopPaths found{.config_dir = sql::default_config_dir(), .autostart_entry = autostart_entry_path()};
    if (auto executable = running_executable()) {
      found.executable = std::move(*executable);
    } else {
      report(executable.error());
    }
    return found;
  }();
  return paths;
}

void restore_desktop_settings(DesktopState& state, const DesktopPaths& paths) {
  std::lock_guard lock(state.change_mutex);
  const settings::SettingsStore store(paths.config_dir);
  state.capture->paused.store(read_flag(store, kCapturePausedKey));
  const bool wanted = read_flag(store, kLaunchAtLoginKey);
  auto agreed = apply_autostart(paths, wanted);
  if (agreed) {
    state.launch_at_login.store(wanted);
    // A problem noted at an earlier start is over. Nothing is written
    // when there is none, so a first start creates no database here.
    if (auto noted = store.get(kLaunchAtLoginProblemKey); noted && noted->has_value() && !(*noted)->empty()) {
      store_or_report(store, kLaunchAtLoginProblemKey, "");
    }
    return;
  }
  // The entry could not be made to agree: the tray, the stored row the page
  // reads and the log say what is true on disk, and why.
  const bool present = autostart_entry_present(paths.autostart_entry);
  state.launch_at_login.store(present);
  const std::string why = fmt::format("Start at login is {}: {}", present ? "on" : "off", agreed.error());
  report(why);
  store_or_report(store, kLaunchAtLoginKey, present ? "true" : "false");
  store_or_report(store, kLaunchAtLoginProblemKey, why);
}

Status set_capture_paused(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                          bool paused) {
  std::lock_guard lock(state->change_mutex);
  if (auto stored = settings::SettingsStore(paths.config_dir).set(kCapturePausedKey, paused ? "true" : "false");
      !stored) {
    report(fmt::format("cannot store {}: {}", kCapturePausedKey, stored.error()));
    return stored;
  }
  state->capture->paused.store(paused);
  diagnostics::debug_log(paused ? "capture paused" : "capture resumed");
  if (app) {
    refresh_tray(app, state, paths);
    app->emit(kCapturePausedEvent, shell::Json{{"paused", paused}});
  }
  return {};
}

Status set_launch_at_login(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                           bool enabled) {
  std::lock_guard lock(state->change_mutex);
  // As the pause does: a test that waits on the entry then tells a lost click
  // from a failed change.
  diagnostics::debug_log(enabled ? "launch at login: on" : "launch at login: off");
  // The file first: a setting that says "on" with no entry would lie.
  if (auto applied = apply_autostart(paths, enabled); !applied) {
    report(applied.error());
    return applied;
  }
  const settings::SettingsStore store(paths.config_dir);
  if (auto stored = store.set(kLaunchAtLoginKey, enabled ? "true" : "false"); !stored) {
    report(fmt::format("cannot store {}: {}", kLaunchAtLoginKey, stored.error()));
    // Put the file back as the stored setting has it.
    if (auto undone = apply_autostart(paths, state->launch_at_login.load()); !undone) report(undone.error());
    return stored;
  }
  state->launch_at_login.store(enabled);
  store_or_report(store, kLaunchAtLoginProblemKey, "");
  if (app) {
    refresh_tray(app, state, paths);
    app->emit(kLaunchAtLoginEvent, shell::Json{{"enabled", enabled}});
  }
  return {};
}

}  // namespace orvane::desktop
