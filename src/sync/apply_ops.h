// Folding operations into the database: the registers of merge_rules.h kept
// in sync_entries / sync_snippets, and the history and snippets rows made to
// show them. Runs inside the caller's transaction with `sync_applying` set,
// so the triggers do not record these rows as local changes.
#pragma once

#include <filesystem>
#include <functional>

#include "sql/sqlite_handles.h"
#include "sync/operation.h"
#include "sync/sync_key.h"

namespace orvane::sync {

enum class ApplyOutcome {
  Unchanged,      // older than what the registers hold: nothing to do
  Changed,        // the registers moved (the rows may have changed)
  WaitingForBlob  // the content's blob has not arrived yet: apply again later
};

// A blob's sealed bytes; nothing when the file is not there: not yet
// (`removed` false: wait for it), or no more (`removed`: every device had
// applied the entry's delete, and the device that removed it says so).
struct BlobLookup {
  std::optional<std::string> sealed;
  bool removed = false;
};
using BlobReader = std::function<Result<BlobLookup>(const std::string& name)>;

Result<ApplyOutcome> apply_operation(sqlite3* db, const Operation& op, const SyncKey& key, const BlobReader& blobs);

// Records what this device did itself, so a later operation from another
// device is weighed against it (the rows already show it).
Status record_local_operation(sqlite3* db, const Operation& op);

// Whether the registers say the entry is pinned (false for an unknown one).
Result<bool> registers_say_pinned(sqlite3* db, const std::string& content_hash);

// The local trim: the entry's adds up to `at` stay hidden here.
Status record_trim(sqlite3* db, const std::string& content_hash, const Stamp& at);

// The database's text for a time, as `created_at` holds it (local time).
std::string local_time_text(uint64_t wall_ms);
inline std::string local_time_text(const Stamp& stamp) { return local_time_text(stamp.wall_ms); }

}  // namespace orvane::sync
