// Every row of the settings table Orvane knows: its key, the value that
// holds while no row is stored, and which side writes it. One table, so a
// key is never spelled or defaulted twice.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orvane::settings {

// Who writes the row. Anyone may read it.
enum class Owner {
  Page,  // the panel's page writes it (settings view, shortcut recorder)
  Core,  // the core writes it (tray menu, command line) and tells the page
};

struct SettingKey {
  std::string_view key;
  // What holds while no row is stored; nothing when "no row" means "unset"
  // (the shortcut falls back to the platform's default).
  std::optional<std::string_view> default_value;
  Owner owner;
};

inline constexpr std::string_view kHistoryLimit = "history_limit";
inline constexpr std::string_view kGlobalShortcut = "global_shortcut";
inline constexpr std::string_view kLaunchAtLogin = "launch_at_login";
// Why starting at login is not as last asked (the autostart entry could not
// be written or removed); empty once it is.
inline constexpr std::string_view kLaunchAtLoginProblem = "launch_at_login_problem";
inline constexpr std::string_view kCapturePaused = "capture_paused";
inline constexpr std::string_view kPasteAfterChoosing = "paste_after_choosing";
// The sync folder (empty: sync is off) and this device's name in it.
inline constexpr std::string_view kSyncFolder = "sync_folder";
inline constexpr std::string_view kSyncDeviceName = "sync_device_name";

// All of them, in no particular order.
std::span<const SettingKey> known_settings();

// The entry for `key`; nothing for a key Orvane does not know.
const SettingKey* find_setting(std::string_view key);

// The default of `key`, or nothing (unknown key, or no default).
std::optional<std::string_view> default_value(std::string_view key);

}  // namespace orvane::settings
