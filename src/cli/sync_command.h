// `orvane sync setup --folder DIR [--name NAME]` (the passphrase on standard
// input) and `orvane sync status [--json]`. Both work whether or not Orvane
// runs: they open the database themselves and run a round with the folder.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "sync/key_store.h"

namespace orvane::cli {

struct SyncWords {
  std::string action;  // "setup" or "status"
  std::optional<std::string> folder;
  std::optional<std::string> name;
  bool json = false;
};

int sync_setup(const SyncWords& words, const sync::KeyringOpener& keyring, const std::function<void()>& tell_instance);
int sync_status(const SyncWords& words, const sync::KeyringOpener& keyring, const std::function<void()>& tell_instance);

// After a change from the command line: a round, so other devices see it
// even when Orvane is not running here. Quiet unless it fails.
void sync_after_change(const sync::KeyringOpener& keyring);

}  // namespace orvane::cli
