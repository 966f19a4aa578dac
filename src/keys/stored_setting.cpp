/*
 * Opens the settings store in dir for this one read and returns the key's value, or nothing when
 * get finds none.
 */
#include "keys/stored_setting.h"

#include "settings/settings_store.h"

namespace orvane::keys {

std::optional<std::string> read_stored_setting(const std::filesystem::path& dir, std::string_view key) {
  auto stored = settings::SettingsStore(dir).get(key);
  if (!stored) return std::nullopt;
  return *stored;
}

}  // namespace orvane::keys
