// The running application's side of sync, apart from how it is woken: on
// each nudge (a local change, a file in the folder changed, the settings
// changed) it decides cheaply whether there is anything to do, and if so
// runs a round on its own connection. The platform's sync service calls it
// from a thread of its own, after watching the files (see
// src/platform/linux/sync/).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sql/sqlite_handles.h"
#include "sync/key_store.h"

namespace orvane::sync {

struct RunOutcome {
  std::optional<std::filesystem::path> folder;  // the folder sync uses now (none: off)
  bool rows_changed = false;                    // the history or snippets changed here
  std::vector<std::string> log_lines;           // for the debug log, as they happened
  std::optional<std::string> error;             // the round failed, in words
};

class SyncRunner {
 public:
  SyncRunner(std::filesystem::path config_dir, KeyringOpener keyring);

  RunOutcome run();

 private:
  bool has_work(sqlite3* db, const std::filesystem::path& folder);

  std::filesystem::path config_dir_;
  KeyringOpener keyring_;
  sql::ConnectionHandle db_;
  std::optional<std::filesystem::path> last_folder_;
  std::map<std::string, uintmax_t> seen_sizes_;  // other devices' log sizes at the last round
  bool retry_ = true;                            // the last round failed or waits for something
};

}  // namespace orvane::sync
