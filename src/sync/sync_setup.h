// Setting sync up on this device and saying how it stands: what the command
// line's `sync setup` / `sync status` and the settings page both call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "sql/sqlite_handles.h"
#include "sync/exchange.h"
#include "sync/key_store.h"

namespace orvane::sync {

struct SetupRequest {
  std::filesystem::path folder;
  std::string passphrase;
  std::optional<std::string> name;  // this device's name; the host's name when none was ever given
};

struct SetupDone {
  std::string folder;
  std::string device_id;
  std::string device_name;
  std::string key_store;
  ExchangeReport first_round;
};

// Joins (or starts) the folder: a folder already set up must open with the
// passphrase, else "wrong passphrase" and nothing changes. Keeps the key,
// stores the settings, queues this device's history and snippets, and runs
// a first round.
Result<SetupDone> set_up_sync(sqlite3* db, const std::filesystem::path& config_dir, const SetupRequest& request,
                              const KeyringOpener& keyring);

// A round with the folder in the settings and the key kept at setup;
// nothing when sync is off.
Result<std::optional<ExchangeReport>> sync_once(sqlite3* db, const std::filesystem::path& config_dir,
                                                const KeyringOpener& keyring);

// {"folder", "device": {"id", "name"}, "devices": [{"id", "name",
// "last_activity", "applied_through"}], "last_error", "key_store"}.
Result<nlohmann::json> sync_status(sqlite3* db);

}  // namespace orvane::sync
