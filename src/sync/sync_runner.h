// The running application's side of sync, apart from how it is woken: on
// each nudge (a local change, a file in the folder changed, the settings
// changed) it decides cheaply whether there is anything to do, and if so
// runs a round on its own connection. The platform's sync service calls it
// from a thread of its own, after watching the files (see
// src/platform/linux/sync/).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sql/sqlite_handles.h"
#include "sync/key_store.h"
#include "sync/sync_setup.h"

namespace orvane::sync {

struct RunOutcome {
  std::optional<std::filesystem::path> folder;  // the folder sync uses now (none: off)
  bool rows_changed = false;                    // the history or snippets changed here
  std::vector<std::string> log_lines;           // for the debug log, as they happened
  std::optional<std::string> error;             // the round failed, in words
};

// One round on the runner's connection: sync_once, unless a test puts
// something around it (a log growing while the round reads, say).
using SyncRound =
    std::function<Result<std::optional<ExchangeReport>>(sqlite3*, const std::filesystem::path&, const KeyringOpener&)>;

class SyncRunner {
 public:
  SyncRunner(std::filesystem::path config_dir, KeyringOpener keyring, SyncRound round = sync_once);

  RunOutcome run();

 private:
  bool has_work(sqlite3* db, const std::filesystem::path& folder);
  static std::map<std::string, uintmax_t> log_sizes(const std::filesystem::path& folder);

  std::filesystem::path config_dir_;
  KeyringOpener keyring_;
  SyncRound round_;
  sql::ConnectionHandle db_;
  std::optional<std::filesystem::path> last_folder_;
  std::map<std::string, uintmax_t> seen_sizes_;  // the logs' sizes as the last round began
  bool retry_ = true;                            // the last round failed or waits for something
};

}  // namespace orvane::sync
