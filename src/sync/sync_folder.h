// The sync folder on disk. Each device writes only its own files, so a tool
// that keeps the folder in step (Syncthing) never sees two writers:
//   orvane-sync.json      format, Argon2id salt and cost, a key-check record
//   ops/<device>/log      the device's append-only log of sealed records
//   ops/<device>/device   sealed: its name and how far it applied the others
//   blobs/<keyed hash>    sealed contents too large for a log record
// Every other file is written under a temporary name and renamed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"
#include "sync/sync_key.h"

namespace orvane::sync {

inline constexpr const char* kFolderFileName = "orvane-sync.json";

// Syncthing keeps the losing side of a file written on two devices before
// they met as "orvane-sync.sync-conflict-<date>-<time>-<device>.json".
inline constexpr const char* kConflictCopyPrefix = "orvane-sync.sync-conflict-";

struct FolderHeader {
  KdfParams kdf;
  std::string key_check;  // sealed, hexadecimal
  // The check records of the other headers found beside the one kept (two
  // devices set up the empty folder before they met): a key that opens one
  // of them belongs to a set-up that lost.
  std::vector<std::string> passed_over_checks;
};

// The folder's header. Where conflict copies hold other salts, every device
// keeps the same one: the smallest salt, wherever it lies.
Result<std::optional<FolderHeader>> read_folder_header(const std::filesystem::path& folder);
// Writes a new header whose check record `key` opens, only if the folder
// has none yet (created exclusively, so two set-ups racing on one machine
// cannot both write one). Nothing when another was there first.
Result<std::optional<FolderHeader>> create_folder_header(const std::filesystem::path& folder, const SyncKey& key,
                                                         const KdfParams& kdf);
bool key_matches(const FolderHeader& header, const SyncKey& key);
// Whether `key` opens one of the headers that lost to the one kept.
bool key_matches_passed_over(const FolderHeader& header, const SyncKey& key);

// Whether the folder holds any device's log (a passphrase then has to match).
bool holds_logs(const std::filesystem::path& folder);

std::filesystem::path device_dir(const std::filesystem::path& folder, const std::string& device);
std::filesystem::path log_file(const std::filesystem::path& folder, const std::string& device);
std::filesystem::path blob_file(const std::filesystem::path& folder, const std::string& name);
// The device ids that have a folder under ops/.
std::vector<std::string> devices_in(const std::filesystem::path& folder);

// Appends one sealed record (length-prefixed) to this device's log and
// flushes it to disk. Answers the log's new size.
Result<uint64_t> append_record(const std::filesystem::path& log, const std::string& sealed);

struct LogRecord {
  uint64_t offset = 0;  // where the record starts
  uint64_t end = 0;     // where the next one starts
  std::string sealed;
};

struct LogRead {
  std::vector<LogRecord> records;
  // Where reading stopped: the end of the last whole record. A torn record
  // after it (a crash mid-write, a file half copied) is read again later.
  uint64_t stopped_at = 0;
};

Result<LogRead> read_records(const std::filesystem::path& log, uint64_t from);

// Writes `bytes` to `file` through a temporary name in the same folder and
// a rename, so a reader (or Syncthing) never sees half a file.
Status write_file_atomically(const std::filesystem::path& file, const std::string& bytes);
Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& file);

}  // namespace orvane::sync
