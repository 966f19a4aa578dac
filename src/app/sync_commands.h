// Sync in the running application: the service started at setup, and the
// page's two commands, `get_sync_status` (the object `orvane sync status
// --json` prints) and `setup_sync` {folder, passphrase, name?} answering
// {ok: true} or {ok: false, error}.
#pragma once

#include <memory>
#include <mutex>

#include "shell/command.h"
#include "sync/sync_service.h"

namespace orvane::app {

class SyncHolder {
 public:
  // Starts the service; rows it changes reach the page as history-changed.
  void start(const shell::AppHandle& app);
  // Asks the running service for a round (after a setup from the page).
  void nudge();

 private:
  std::mutex mutex_;
  std::unique_ptr<sync::SyncService> service_;
};

bool dispatch_sync_command(shell::Invocation& invocation, const std::shared_ptr<SyncHolder>& holder);

}  // namespace orvane::app
