// Sync in the running application: a thread of its own that writes this
// device's changes to the folder soon after they are made and folds in the
// other devices' as soon as their files change. Started by the setup step;
// provided by the platform (it watches files), built on SyncRunner.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/result.h"
#include "sync/key_store.h"

namespace orvane::sync {

struct SyncServiceHooks {
  std::function<void()> rows_changed;           // any thread
  std::function<void(const std::string&)> log;  // each line of what happened
};

class SyncService {
 public:
  virtual ~SyncService() = default;  // stops the thread and waits for it
  // Asks for a round soon (after the changes of the next moment settle).
  virtual void nudge() = 0;
};

Result<std::unique_ptr<SyncService>> start_sync_service(const std::filesystem::path& config_dir,
                                                        SyncServiceHooks hooks);

// The user's keyring through the platform's Secret Service; nothing when none
// answers.
std::unique_ptr<KeyStore> open_system_keyring();

}  // namespace orvane::sync
