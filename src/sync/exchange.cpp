/*
 * Runs one sync round against a shared folder. exchange checks the folder header and key, then
 * gets or makes this device's id. The rest runs in one immediate transaction. Queued local changes
 * are stamped and appended, sealed, to this device's log. Every other device's log is applied from
 * the saved offset while the applying marker is set. History is trimmed when rows changed, and
 * anything the trim queued is written out. Finally the clock is saved, settled blobs are removed
 * and this device's status file is rewritten. The clock and blob lists live in sync_local; read
 * offsets live in sync_devices.
 */
#include "sync/exchange.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "history/history_rules.h"
#include "sync/apply_ops.h"
#include "sync/db_access.h"
#include "sync/operation.h"
#include "sync/sync_folder.h"

namespace orvane::sync {
namespace {

namespace fs = std::filesystem;
using db::Statement;

// The contexts tie sealed bytes to their use and device, so a record from one log does not open as
// another device's record or as a device file.
std::string record_context(const std::string& device) { return "log:" + device; }
std::string device_file_context(const std::string& device) { return "device:" + device; }

// UTC text with whole seconds, for last_activity.
std::string iso_time(uint64_t wall_ms) {
  const time_t seconds = static_cast<time_t>(wall_ms / 1000);
  struct tm utc {};
  gmtime_r(&seconds, &utc);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A missing or undecodable clock starts from zero; the first tick then jumps to physical time.
Result<HybridClock> load_clock(sqlite3* db) {
  auto stored = db::local_value(db, "clock");
  if (!stored) return fail(stored.error());
  if (!*stored) return HybridClock();
  auto stamp = Stamp::decode(**stored);
  return stamp ? HybridClock(stamp->wall_ms, stamp->counter) : HybridClock();
}

Status save_clock(sqlite3* db, const HybridClock& clock) {
  // The clock is saved as a stamp with an empty device, which decode accepts.
  return db::set_local_value(db, "clock", Stamp{clock.wall_ms(), clock.counter(), ""}.encode());
}

// An entry's content as it travels: inline, or sealed in a blob file named
// by the keyed hash (written once: the same content is the same blob).
Result<EntryPayload> payload_for(const fs::path& folder, const SyncKey& key, const std::string& hash,
                                 std::string content_type, std::optional<std::string> preview, std::string content) {
  EntryPayload payload{.content_type = std::move(content_type), .preview = std::move(preview)};
  // Content goes inline only when it is below kBlobThreshold and is not an image; images always go
  // to a blob, whatever their size.
  if (content.size() < kBlobThreshold && payload.content_type != "image") {
    payload.content = std::move(content);
    return payload;
  }
  const std::string name = key.blob_name(hash);
  const fs::path file = blob_file(folder, name);
  std::error_code error;
  // An existing blob is not rewritten. If the existence check itself errors, the blob is written
  // again.
  if (!fs::exists(file, error)) {
    if (auto written = write_file_atomically(file, key.seal(content, name)); !written) return fail(written.error());
  }
  payload.blob = name;
  return payload;
}

// Blobs this device deleted the entry of, each with the size its log had
// once the delete was in it: removed when every other device has applied
// its log that far.
Result<nlohmann::json> pending_removals(sqlite3* db) {
  auto stored = db::local_value(db, "blob_removals");
  if (!stored) return fail(stored.error());
  if (!*stored) return nlohmann::json::array();
  // The value is parsed without exceptions. Damaged text or a non-array counts as an empty list,
  // so the round goes on.
  auto parsed = nlohmann::json::parse(**stored, nullptr, false);
  return parsed.is_array() ? parsed : nlohmann::json::array();
}

Result<nlohmann::json> removed_blobs(sqlite3* db) {
  auto stored = db::local_value(db, "removed_blobs");
  if (!stored) return fail(stored.error());
  if (!*stored) return nlohmann::json::array();
  auto parsed = nlohmann::json::parse(**stored, nullptr, false);
  return parsed.is_array() ? parsed : nlohmann::json::array();
}

// Turns the outbox into operations stamped now, in the order recorded.
Result<size_t> write_outbox(sqlite3* db, const fs::path& folder, const SyncKey& key, const std::string& device,
                            HybridClock& clock) {
  // The blobs of entries deleted in this batch, queued for removal once the log append succeeds.
  std::vector<std::pair<std::string, std::string>> deleted_blobs;  // name, content hash
  auto outbox = Statement::prepare(db, "SELECT seq, kind, ref FROM sync_outbox ORDER BY seq");
  if (!outbox) return fail(outbox.error());
  std::vector<Operation> ops;
  int64_t last_seq = -1;
  while (true) {
    auto row = outbox->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    last_seq = outbox->number(0);
    const std::string kind = outbox->text(1);
    const std::string ref = outbox->text(2);
    // Each outbox row gets a fresh tick, so stamps follow the seq order even within one
    // millisecond.
    const Stamp stamp = clock.tick(physical_now_ms(), device);
    // Trims only move the local trim stamp and are never written to the log.
    if (kind == "trim") {
      if (auto trimmed = record_trim(db, ref, stamp); !trimmed) return fail(trimmed.error());
      continue;
    }
    if (ref.empty()) continue;  // a row from before hashes were kept: nothing to name it by
    Operation op{.stamp = stamp, .key = ref};
    if (kind == "add") {
      // created_at is local time; strftime's 'utc' turns it into the epoch.
      auto entry = Statement::prepare(db,
                                      "SELECT content_type, preview, content, CAST(strftime('%s', created_at, 'utc') "
                                      "AS INTEGER) FROM clipboard_history WHERE content_hash = ?1 ORDER BY id DESC "
                                      "LIMIT 1");
      if (!entry) return fail(entry.error());
      entry->bind(1, ref);
      auto found = entry->step();
      if (!found) return fail(found.error());
      // Skipped rows still advanced last_seq, so they are cleared with the rest.
      if (!*found) continue;  // gone again before it was written: its delete follows
      auto payload = payload_for(folder, key, ref, entry->text(0), entry->optional_text(1), entry->text(2));
      if (!payload) return fail(payload.error());
      if (!entry->is_null(3) && entry->number(3) > 0)
        payload->copied_ms = static_cast<uint64_t>(entry->number(3)) * 1000;
      op.kind = OpKind::AddEntry;
      op.entry = std::move(*payload);
    } else if (kind == "pin" || kind == "unpin") {
      op.kind = kind == "pin" ? OpKind::Pin : OpKind::Unpin;
    } else if (kind == "delete") {
      op.kind = OpKind::DeleteEntry;
      const std::string name = key.blob_name(ref);
      std::error_code error;
      // A blob is queued for removal only if it exists in the folder now.
      if (fs::exists(blob_file(folder, name), error)) deleted_blobs.emplace_back(name, ref);
    } else if (kind == "snippet") {
      auto snippet = Statement::prepare(db,
                                        "SELECT s.title, s.content, s.category, i.sync_id FROM snippets s JOIN "
                                        "snippet_sync_ids i ON i.snippet_id = s.id WHERE s.id = ?1");
      if (!snippet) return fail(snippet.error());
      int64_t snippet_id = 0;
      // A ref that does not parse leaves id 0; the row is then skipped if no snippet has that id.
      std::from_chars(ref.data(), ref.data() + ref.size(), snippet_id);
      snippet->bind(1, snippet_id);
      auto found = snippet->step();
      if (!found) return fail(found.error());
      if (!*found) continue;
      op.kind = OpKind::PutSnippet;
      // Snippet operations are keyed by the sync id, not by the local row id held in ref.
      op.key = snippet->text(3);
      op.snippet = SnippetPayload{snippet->text(0), snippet->text(1), snippet->optional_text(2)};
    } else if (kind == "snippet_delete") {
      op.kind = OpKind::DeleteSnippet;
    } else {
      continue;
    }
    // Recording first means the registers weigh later operations from other devices against this
    // one.
    if (auto recorded = record_local_operation(db, op); !recorded) return fail(recorded.error());
    const bool added = op.kind == OpKind::AddEntry;
    ops.push_back(std::move(op));
    if (added) {
      // A copy made here after the entry was deleted is a new, unpinned row,
      // even if a pin from elsewhere is later than that delete: what the user
      // sees here is what every device gets, so the pin is said again.
      auto row_pinned = Statement::prepare(db, "SELECT is_pinned FROM clipboard_history WHERE content_hash = ?1");
      if (!row_pinned) return fail(row_pinned.error());
      row_pinned->bind(1, ref);
      auto found = row_pinned->step();
      if (!found) return fail(found.error());
      auto said = registers_say_pinned(db, ref);
      if (!said) return fail(said.error());
      // No row means nothing to compare, so no pin operation is added.
      if (*found && (row_pinned->number(0) != 0) != *said) {
        Operation pin{.stamp = clock.tick(physical_now_ms(), device),
                      .kind = row_pinned->number(0) != 0 ? OpKind::Pin : OpKind::Unpin,
                      .key = ref};
        if (auto recorded = record_local_operation(db, pin); !recorded) return fail(recorded.error());
        ops.push_back(std::move(pin));
      }
    }
  }
  if (!ops.empty()) {
    // The whole batch becomes one sealed record. The returned value is the log's size with the
    // record in it, and a removal settles once other devices have read that far.
    auto appended = append_record(log_file(folder, device), key.seal(encode_batch(ops), record_context(device)));
    if (!appended) return fail(appended.error());
    if (!deleted_blobs.empty()) {
      auto pending = pending_removals(db);
      if (!pending) return fail(pending.error());
      for (const auto& [name, hash] : deleted_blobs) {
        pending->push_back({{"name", name}, {"hash", hash}, {"offset", *appended}});
      }
      if (auto saved = db::set_local_value(db, "blob_removals", pending->dump()); !saved) return fail(saved.error());
    }
  }
  // Every outbox row up to the last one read is cleared, whether it became an operation or was
  // skipped.
  if (last_seq >= 0) {
    auto clear = Statement::prepare(db, "DELETE FROM sync_outbox WHERE seq <= ?1");
    if (!clear) return fail(clear.error());
    if (auto done = clear->bind(1, last_seq).run(); !done) return fail(done.error());
  }
  return ops.size();
}

struct DeviceRow {
  uint64_t offset = 0;
  int64_t applied = 0;
  std::optional<std::string> name;
};

// An unknown device starts at offset 0 with no count, so its log is read from the start.
Result<DeviceRow> device_row(sqlite3* db, const std::string& device) {
  auto statement =
      Statement::prepare(db, "SELECT log_offset, ops_applied, name FROM sync_devices WHERE device_id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, device);
  auto row = statement->step();
  if (!row) return fail(row.error());
  if (!*row) return DeviceRow{};
  return DeviceRow{static_cast<uint64_t>(statement->number(0)), statement->number(1), statement->optional_text(2)};
}

// What another device says in the file beside its log: its name, how far
// it applied each log, the blobs it removed. Null when unreadable.
nlohmann::json device_file_of(const fs::path& folder, const SyncKey& key, const std::string& device) {
  // A missing or unreadable file, one this key cannot open, and anything but a JSON object all
  // give null. Callers treat null as saying nothing.
  auto sealed = read_whole_file(device_dir(folder, device) / "device");
  if (!sealed || !*sealed) return nullptr;
  auto plain = key.open(**sealed, device_file_context(device));
  if (!plain) return nullptr;
  auto parsed = nlohmann::json::parse(*plain, nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json(nullptr);
}

std::optional<std::string> device_name_in_folder(const fs::path& folder, const SyncKey& key,
                                                 const std::string& device) {
  const auto file = device_file_of(folder, key, device);
  if (file.is_object() && file.contains("name") && file["name"].is_string()) return file["name"].get<std::string>();
  return std::nullopt;
}

// Every blob name some device says it removed.
std::set<std::string> blobs_removed_anywhere(sqlite3* db, const fs::path& folder, const SyncKey& key) {
  std::set<std::string> names;
  // The folder's device list includes this device, and its own file is read too; this device's own
  // list is then merged in.
  for (const std::string& device : devices_in(folder)) {
    const auto file = device_file_of(folder, key, device);
    if (!file.is_object() || !file.contains("removed_blobs") || !file["removed_blobs"].is_array()) continue;
    for (const auto& name : file["removed_blobs"]) {
      if (name.is_string()) names.insert(name.get<std::string>());
    }
  }
  if (auto own = removed_blobs(db)) {
    for (const auto& name : *own) {
      if (name.is_string()) names.insert(name.get<std::string>());
    }
  }
  return names;
}

// Removes the blobs whose delete every other device has applied, unless the
// entry is back meanwhile.
Status remove_settled_blobs(sqlite3* db, const fs::path& folder, const SyncKey& key, const std::string& device) {
  auto pending = pending_removals(db);
  if (!pending) return fail(pending.error());
  if (pending->empty()) return {};
  // A device whose file gives no offset for this log counts as 0, which holds every removal back
  // until it writes one. With no other devices the list is empty, and every pending removal
  // settles at once.
  std::vector<uint64_t> applied_by_others;
  for (const std::string& other : devices_in(folder)) {
    if (other == device) continue;
    const auto file = device_file_of(folder, key, other);
    uint64_t applied = 0;
    if (file.is_object() && file.contains("applied") && file["applied"].contains(device) &&
        file["applied"][device].is_number_unsigned()) {
      applied = file["applied"][device].get<uint64_t>();
    }
    applied_by_others.push_back(applied);
  }
  auto removed = removed_blobs(db);
  if (!removed) return fail(removed.error());
  nlohmann::json still = nlohmann::json::array();
  for (const auto& one : *pending) {
    const uint64_t offset = one.value("offset", uint64_t{0});
    // Example: a removal at offset 4096 waits while one device has applied 5000 and another only
    // 3000.
    const bool settled = std::ranges::all_of(applied_by_others, [&](uint64_t applied) { return applied >= offset; });
    if (!settled) {
      still.push_back(one);
      continue;
    }
    auto present = Statement::prepare(db, "SELECT count(*) FROM clipboard_history WHERE content_hash = ?1");
    if (!present) return fail(present.error());
    present->bind(1, one.value("hash", std::string()));
    auto row = present->step();
    if (!row) return fail(row.error());
    // The entry was copied again since its delete. It is dropped from the pending list, but its
    // file is neither removed nor listed as removed.
    if (present->number(0) > 0) continue;  // copied again since: its blob is in use
    const std::string name = one.value("name", std::string());
    std::error_code error;
    // A removal error is ignored, and the name is listed as removed anyway.
    fs::remove(blob_file(folder, name), error);
    removed->push_back(name);
  }
  // The unsettled removals replace the stored list.
  if (auto saved = db::set_local_value(db, "blob_removals", still.dump()); !saved) return saved;
  return db::set_local_value(db, "removed_blobs", removed->dump());
}

struct LogOutcome {
  size_t applied = 0;
  bool rows_changed = false;
};

// Folds in another device's log from where this device stopped. A record
// this key cannot open is skipped and named; a torn last record and a record
// whose blob has not arrived are left for a later round.
Result<LogOutcome> read_device_log(sqlite3* db, const fs::path& folder, const SyncKey& key, const std::string& device,
                                   HybridClock& clock, std::vector<std::string>& problems) {
  auto known = device_row(db, device);
  if (!known) return fail(known.error());
  // Reading resumes at the saved offset. Each record carries its start offset and end.
  auto read = read_records(log_file(folder, device), known->offset);
  if (!read) return fail(read.error());
  const auto name = device_name_in_folder(folder, key, device);
  const std::string label = name ? fmt::format("{} ({})", *name, device) : device;
  LogOutcome outcome;
  uint64_t offset = known->offset;
  uint64_t latest_ms = 0;
  std::optional<std::string> problem;
  std::optional<std::set<std::string>> removed;  // read once, when a blob is missing
  const BlobReader blobs = [&](const std::string& blob) -> Result<BlobLookup> {
    auto sealed = read_whole_file(blob_file(folder, blob));
    if (!sealed) return fail(sealed.error());
    if (*sealed) return BlobLookup{std::move(*sealed)};
    if (!removed) removed = blobs_removed_anywhere(db, folder, key);
    return BlobLookup{std::nullopt, removed->contains(blob)};
  };
  for (const LogRecord& record : read->records) {
    auto plain = key.open(record.sealed, record_context(device));
    // A record that does not open or decode is skipped and the offset moves past it. Only the last
    // such problem of the round is kept for the device's row.
    auto batch = plain ? decode_batch(*plain, device) : Result<std::vector<Operation>>(fail("sealed wrongly"));
    if (!batch) {
      problem = fmt::format("the sync log of {} has a damaged record at byte {}: skipped", label, record.offset);
      problems.push_back(*problem);
      offset = record.end;
      continue;
    }
    bool waiting = false;
    for (const Operation& op : *batch) {
      // The clock observes every stamp before it is applied, so later local ticks come after
      // everything read.
      clock.observe(op.stamp, physical_now_ms());
      latest_ms = std::max(latest_ms, op.stamp.wall_ms);
      auto applied = apply_operation(db, op, key, blobs);
      if (!applied) return fail(applied.error());
      if (*applied == ApplyOutcome::WaitingForBlob) {
        problems.push_back(fmt::format("waiting for a blob from {}", label));
        waiting = true;
        break;
      }
      if (*applied == ApplyOutcome::Changed) outcome.rows_changed = true;
      ++outcome.applied;
    }
    if (waiting) break;  // the record is read again next round; its applied operations fold in again harmlessly
    offset = record.end;
  }
  // An upsert: the offset and the count always take this round's values. The name, last activity
  // and problem keep their old values when this round has none, so a past problem stays until a
  // newer one replaces it.
  auto save = Statement::prepare(db,
                                 "INSERT INTO sync_devices (device_id, name, log_offset, ops_applied, last_activity, "
                                 "problem) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (device_id) DO UPDATE SET "
                                 "name = coalesce(excluded.name, name), log_offset = excluded.log_offset, "
                                 "ops_applied = excluded.ops_applied, last_activity = coalesce(excluded.last_activity, "
                                 "last_activity), problem = coalesce(excluded.problem, problem)");
  if (!save) return fail(save.error());
  save->bind(1, device)
      .bind(2, name)
      .bind(3, static_cast<int64_t>(offset))
      .bind(4, known->applied + static_cast<int64_t>(outcome.applied))
      .bind(5, latest_ms ? std::optional<std::string>(iso_time(latest_ms)) : std::nullopt)
      .bind(6, problem);
  if (auto done = save->run(); !done) return fail(done.error());
  return outcome;
}

// This device's name and how far it applied each other log, for the status
// of the others and for knowing when a blob is no longer needed anywhere.
Status write_device_file(sqlite3* db, const fs::path& folder, const SyncKey& key, const std::string& device,
                         const std::string& name) {
  nlohmann::json applied = nlohmann::json::object();
  auto statement = Statement::prepare(db, "SELECT device_id, log_offset FROM sync_devices");
  if (!statement) return fail(statement.error());
  while (true) {
    auto row = statement->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    // Offsets of every device this one reads, keyed by device id, which other devices use to
    // decide when removals settle.
    applied[statement->text(0)] = statement->number(1);
  }
  auto removed = removed_blobs(db);
  if (!removed) return fail(removed.error());
  const std::string plain = nlohmann::json{{"name", name}, {"applied", applied}, {"removed_blobs", *removed}}.dump();
  const fs::path file = device_dir(folder, device) / "device";
  // Rewritten only when it says something new: Syncthing would otherwise
  // copy it to every device after each round.
  auto last = db::local_value(db, "device_file");
  // The write is skipped only when the text matches the last one written and the file still
  // exists, so a deleted file is written again.
  if (last && *last && **last == plain) {
    std::error_code error;
    if (fs::exists(file, error)) return {};
  }
  if (auto written = write_file_atomically(file, key.seal(plain, device_file_context(device))); !written) {
    return written;
  }
  // The text is remembered only after the write succeeds.
  return db::set_local_value(db, "device_file", plain);
}

// A device whose folder left ops/ (a set-up that lost and joined again
// under a new id removes its old one; a user may remove a machine's) is no
// longer listed. Should its folder come back, its log is read from the
// start, which folding makes harmless.
Status forget_gone_devices(sqlite3* db, const std::vector<std::string>& present) {
  // Devices in the table that have no folder among `present` are collected first, then deleted one
  // by one.
  auto known = Statement::prepare(db, "SELECT device_id FROM sync_devices");
  if (!known) return fail(known.error());
  std::vector<std::string> gone;
  while (true) {
    auto row = known->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    if (std::ranges::find(present, known->text(0)) == present.end()) gone.push_back(known->text(0));
  }
  for (const std::string& device : gone) {
    auto forget = Statement::prepare(db, "DELETE FROM sync_devices WHERE device_id = ?1");
    if (!forget) return fail(forget.error());
    if (auto done = forget->bind(1, device).run(); !done) return done;
  }
  return {};
}

// Ends an immediate transaction: the destructor rolls back when begin succeeded and commit was not
// reached. commit clears the flag first, so a failed COMMIT is not followed by a ROLLBACK here.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {}
  Status begin() {
    if (auto begun = db::exec(db_, "BEGIN IMMEDIATE"); !begun) return begun;
    open_ = true;
    return {};
  }
  Status commit() {
    open_ = false;
    return db::exec(db_, "COMMIT");
  }
  ~Transaction() {
    if (open_) (void)db::exec(db_, "ROLLBACK");
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

Status set_applying(sqlite3* db, bool applying) {
  // The marker is one row while applying and none otherwise, so each insert must be paired with
  // the delete later in the same round.
  return db::exec(db, applying ? "INSERT INTO sync_applying (busy) VALUES (1)" : "DELETE FROM sync_applying");
}

Status remember_error(sqlite3* db, const std::string& error) { return db::set_local_value(db, "last_error", error); }

Result<ExchangeReport> exchange_in_transaction(sqlite3* db, const fs::path& folder, const SyncKey& key,
                                               const std::string& device, const std::string& device_name) {
  ExchangeReport report;
  auto clock = load_clock(db);
  if (!clock) return fail(clock.error());
  // Local changes are stamped and recorded before any other log is read, so remote operations are
  // weighed against them.
  auto written = write_outbox(db, folder, key, device, *clock);
  if (!written) return fail(written.error());
  report.written = *written;
  if (auto set = set_applying(db, true); !set) return fail(set.error());
  const std::vector<std::string> present = devices_in(folder);
  if (auto forgotten = forget_gone_devices(db, present); !forgotten) return fail(forgotten.error());
  for (const std::string& other : present) {
    if (other == device) continue;
    auto outcome = read_device_log(db, folder, key, other, *clock, report.problems);
    if (!outcome) return fail(outcome.error());
    if (outcome->applied > 0) {
      report.applied.push_back({other, device_name_in_folder(folder, key, other).value_or(other), outcome->applied});
    }
    report.rows_changed = report.rows_changed || outcome->rows_changed;
  }
  // Rows from elsewhere count against this device's limit like its own;
  // the rows trimmed here are recorded as trimmed (the triggers see them).
  if (report.rows_changed) {
    // The trim runs while the marker is still set.
    if (auto trimmed = history::trim_history(db); !trimmed) return fail(trimmed.error());
  }
  if (auto set = set_applying(db, false); !set) return fail(set.error());
  // The second pass picks up whatever the trim queued in the outbox, so it reaches the log in this
  // same round.
  if (auto more = write_outbox(db, folder, key, device, *clock); !more) return fail(more.error());
  if (auto saved = save_clock(db, *clock); !saved) return fail(saved.error());
  // Blob removal runs after this round's log append, so a delete written just now waits for the
  // other devices.
  if (auto removed = remove_settled_blobs(db, folder, key, device); !removed) return fail(removed.error());
  if (auto saved = write_device_file(db, folder, key, device, device_name); !saved) return fail(saved.error());
  return report;
}

}  // namespace

Result<std::string> local_device_id(sqlite3* db) {
  auto stored = db::local_value(db, "device_id");
  if (!stored) return fail(stored.error());
  if (*stored) return **stored;
  // Sixteen random hex characters, made once and then kept in sync_local.
  std::string made = random_hex(16);
  if (auto saved = db::set_local_value(db, "device_id", made); !saved) return fail(saved.error());
  return made;
}

// Queues the whole history for a first exchange. Adds go first, in creation order. Pins for pinned
// rows follow, so each lands after its add, and snippets come last.
Status queue_everything(sqlite3* db) {
  return db::exec(db,
                  "INSERT INTO sync_outbox (kind, ref) SELECT 'add', content_hash FROM clipboard_history "
                  "WHERE content_hash <> '' ORDER BY created_at, id;"
                  "INSERT INTO sync_outbox (kind, ref) SELECT CASE WHEN is_pinned THEN 'pin' ELSE 'unpin' END, "
                  "content_hash FROM clipboard_history WHERE content_hash <> '' AND is_pinned ORDER BY id;"
                  "INSERT INTO sync_outbox (kind, ref) SELECT 'snippet', id FROM snippets ORDER BY id;");
}

Result<ExchangeReport> exchange(sqlite3* db, const fs::path& folder, const SyncKey& key,
                                const std::string& device_name) {
  auto header = read_folder_header(folder);
  std::optional<std::string> refusal;
  if (!header) {
    refusal = header.error();
  } else if (!*header) {
    refusal = fmt::format("{} is not a sync folder (no {}): set it up again", folder.string(), kFolderFileName);
  } else if (!key_matches(**header, key)) {
    // Two refusals are told apart: a folder set up twice, and a plain wrong passphrase.
    refusal = key_matches_passed_over(**header, key) ? std::string(kSetUpTwiceRefusal)
                                                     : "wrong passphrase: the sync key does not open this folder";
  }
  if (refusal) {
    (void)remember_error(db, *refusal);
    return fail(*refusal);
  }
  auto device = local_device_id(db);
  if (!device) return fail(device.error());
  Result<ExchangeReport> report;
  {
    Transaction transaction(db);
    if (auto begun = transaction.begin(); !begun) return fail(begun.error());
    report = exchange_in_transaction(db, folder, key, *device, device_name);
    if (report) {
      if (auto committed = transaction.commit(); !committed) report = fail(committed.error());
    }
  }
  std::string summary;
  if (!report) {
    summary = report.error();
  } else {
    for (const std::string& problem : report->problems) summary += (summary.empty() ? "" : "; ") + problem;
  }
  // A successful round always writes its summary, even an empty one, which clears an earlier
  // error. A failed round writes its error text.
  if (!summary.empty() || report) (void)remember_error(db, summary);
  return report;
}

}  // namespace orvane::sync
