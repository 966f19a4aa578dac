#include "settings/setting_keys.h"

#include <algorithm>
#include <array>

namespace orvane::settings {
namespace {

// The defaults agree with what a new database is created holding, and with
// what the page assumes when a row is missing.
constexpr std::array kSettings{
    SettingKey{kHistoryLimit, "500", Owner::Page},
    SettingKey{kGlobalShortcut, std::nullopt, Owner::Page},
    SettingKey{kPasteAfterChoosing, "true", Owner::Page},
    SettingKey{kLaunchAtLogin, "false", Owner::Core},
    SettingKey{kLaunchAtLoginProblem, "", Owner::Core},
    SettingKey{kCapturePaused, "false", Owner::Core},
    SettingKey{kSyncFolder, "", Owner::Core},
    SettingKey{kSyncDeviceName, std::nullopt, Owner::Core},
};

}  // namespace

std::span<const SettingKey> known_settings() { return kSettings; }

const SettingKey* find_setting(std::string_view key) {
  const auto found = std::ranges::find(kSettings, key, &SettingKey::key);
  return found == kSettings.end() ? nullptr : &*found;
}

std::optional<std::string_view> default_value(std::string_view key) {
  const SettingKey* found = find_setting(key);
  return found ? found->default_value : std::nullopt;
}

}  // namespace orvane::settings
