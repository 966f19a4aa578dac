// Where this device keeps the derived sync key, so the passphrase is typed
// once: the user's keyring (Secret Service; the platform provides it), or a
// file in the configuration directory that only the user can read when no
// keyring answers. `ORVANE_SYNC_KEY_STORE=file` (tests, headless machines)
// or `=keyring` chooses; otherwise the keyring when one answers.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace orvane::sync {

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // "keyring" or "file", as the status names it.
  virtual std::string_view kind() const = 0;
  virtual Result<std::optional<std::string>> load(const std::string& folder) = 0;
  virtual Status save(const std::string& folder, const std::string& key_hex) = 0;
};

inline constexpr const char* kKeyFileName = "sync.key";

// `config_dir`/sync.key, mode 0600: one line per folder, "<key hex> <folder>".
std::unique_ptr<KeyStore> file_key_store(const std::filesystem::path& config_dir);

// Opens the keyring; nothing when no Secret Service answers.
using KeyringOpener = std::function<std::unique_ptr<KeyStore>()>;

// The store for a new key, as described above.
Result<std::unique_ptr<KeyStore>> choose_key_store(const std::filesystem::path& config_dir,
                                                   const KeyringOpener& keyring);
// The store of that kind, for a key saved before.
Result<std::unique_ptr<KeyStore>> open_key_store(std::string_view kind, const std::filesystem::path& config_dir,
                                                 const KeyringOpener& keyring);

}  // namespace orvane::sync
