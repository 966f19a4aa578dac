// One round of sync between this device's database and the folder: this
// device's recorded changes are written to its log, then every other
// device's log is read from where this device stopped and folded in. The
// whole round is one write transaction, so a change made meanwhile is
// ordered before or after it, never lost or half applied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"
#include "sql/sqlite_handles.h"
#include "sync/sync_key.h"

namespace orvane::sync {

// Contents at least this long (and every image) travel as a blob file.
inline constexpr size_t kBlobThreshold = 32 * 1024;

struct DeviceApplied {
  std::string device;
  std::string name;
  size_t operations = 0;
};

struct ExchangeReport {
  size_t written = 0;                  // operations this device wrote
  std::vector<DeviceApplied> applied;  // per device with anything applied
  // Damaged records skipped (naming the device), blobs still awaited.
  std::vector<std::string> problems;
  bool rows_changed = false;  // the history or the snippets changed here
};

// This device's id, made on first use (32 hexadecimal digits).
Result<std::string> local_device_id(sqlite3* db);

// Queues every present entry and snippet, so a device joining a folder
// brings what it already has.
Status queue_everything(sqlite3* db);

// Why a round refuses on a device whose set-up lost to another's: two
// devices set the empty folder up before they met, each with its own salt,
// and every device keeps the other's. This device's changes wait.
inline constexpr std::string_view kSetUpTwiceRefusal =
    "this sync folder was set up on two devices at once and the other set-up is kept: set sync up again on this "
    "device with the same passphrase to join it (nothing is lost: this device's changes wait until then)";

// The round. Fails (and changes nothing) when the folder is not set up or
// the key does not open it; the failure is kept as the last error.
Result<ExchangeReport> exchange(sqlite3* db, const std::filesystem::path& folder, const SyncKey& key,
                                const std::string& device_name);

}  // namespace orvane::sync
