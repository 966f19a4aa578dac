/*
 * Sets sync up on this device and reports how it stands, on top of the folder header, the key
 * stores and the exchange round. set_up_sync checks that the folder can be written, derives or
 * joins the folder's key and keeps it in a key store. In one transaction it then writes the
 * settings and local values that sync_once and sync_status read back: folder, device name, store
 * kind, device id and last error. When this device's earlier key for the folder lost to another
 * set-up, the device gets a new id and its old files are removed after the commit. Both
 * set_up_sync and sync_once end with one exchange round.
 */
#include "sync/sync_setup.h"

#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>

#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "sync/db_access.h"
#include "sync/sync_folder.h"

namespace orvane::sync {
namespace {

namespace fs = std::filesystem;
using db::Statement;

// The buffer is zeroed and one byte is held back from gethostname, so the name stays terminated
// even when it is cut short; a failure or an empty name gives "this device".
std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "this device";
  return name;
}

// Proves writing works by writing a probe through the same atomic writer; a failure to remove the
// probe afterwards is ignored.
Status check_writable(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(fmt::format("the sync folder {} cannot be created: {}", folder.string(), error.message()));
  const fs::path probe = folder / ".orvane-write-check";
  if (auto written = write_file_atomically(probe, "ok"); !written) {
    return fail(fmt::format("the sync folder {} is not writable", folder.string()));
  }
  fs::remove(probe, error);
  return {};
}

Result<std::optional<std::string>> setting(sqlite3* db, std::string_view key) {
  return settings::read_setting(db, key);
}

// The key for the folder: derived with its salt when it is set up (and the
// passphrase must open it), else with a fresh salt written exclusively.
// When another set-up wrote the header first, joins that one.
Result<SyncKey> join_or_start(const fs::path& folder, const std::string& passphrase) {
  // Three tries cover a race with another set-up: with no header, create_folder_header reports
  // false when another device wrote it first, and the next pass reads that header and checks the
  // passphrase against it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto header = read_folder_header(folder);
    if (!header) return fail(header.error());
    // An existing header's KDF parameters, and so its salt, must be reused, or the same passphrase
    // would derive another key.
    const KdfParams kdf = *header ? (*header)->kdf : fresh_kdf_params();
    auto key = SyncKey::derive(passphrase, kdf);
    if (!key) return fail(key.error());
    if (*header) {
      if (!key_matches(**header, *key)) {
        return fail(fmt::format("wrong passphrase: {} is already set up with another passphrase", folder.string()));
      }
      return *key;
    }
    auto created = create_folder_header(folder, *key, kdf);
    if (!created) return fail(created.error());
    if (*created) return *key;
  }
  return fail(fmt::format("the sync folder {} cannot be set up: its {} keeps appearing and disappearing",
                          folder.string(), kFolderFileName));
}

// This device's log and blobs from before, sealed with the key that lost:
// its own files, which no other device can open. A failure leaves only
// unreadable files behind, so it is not the set-up's.
void remove_lost_files(sqlite3* db, const fs::path& folder, const SyncKey& lost_key, const std::string& old_device) {
  // Removal errors are ignored here, as the comment above allows.
  std::error_code error;
  fs::remove_all(device_dir(folder, old_device), error);
  // Blob names depend on the key, so each content hash is named with the lost key to find this
  // device's old blob; a failed step just ends the loop.
  auto hashes = Statement::prepare(db, "SELECT content_hash FROM clipboard_history WHERE content_hash <> ''");
  if (!hashes) return;
  while (true) {
    auto row = hashes->step();
    if (!row || !*row) break;
    fs::remove(blob_file(folder, lost_key.blob_name(hashes->text(0))), error);
  }
}

}  // namespace

Result<SetupDone> set_up_sync(sqlite3* db, const fs::path& config_dir, const SetupRequest& request,
                              const KeyringOpener& keyring) {
  if (request.passphrase.empty()) return fail("the sync passphrase is empty");
  std::error_code error;
  // weakly_canonical gives a folder that does not exist yet a fixed absolute form, and that string
  // is what the key and the folder setting are stored under; both calls share one error code.
  const fs::path folder = fs::weakly_canonical(fs::absolute(request.folder, error), error);
  if (error)
    return fail(fmt::format("the sync folder {} cannot be used: {}", request.folder.string(), error.message()));
  if (auto writable = check_writable(folder); !writable) return fail(writable.error());

  auto key = join_or_start(folder, request.passphrase);
  if (!key) return fail(key.error());

  auto store = choose_key_store(config_dir, keyring);
  if (!store) return fail(store.error());
  // A key for this folder that differs from the new one: this device's
  // set-up lost to another made at the same time (see read_folder_header).
  std::optional<SyncKey> lost_key;
  // Only a stored key that parses and differs counts as lost; the same key again, from a set-up
  // repeated with the same passphrase, changes nothing.
  if (auto kept = (*store)->load(folder.string()); kept && *kept) {
    if (auto old = SyncKey::from_hex(**kept); old && !(*old == *key)) lost_key = *old;
  }
  if (auto saved = (*store)->save(folder.string(), key->to_hex()); !saved) {
    // A keyring that answers but cannot keep it (no default collection, a
    // locked one the user dismissed): the file, unless the keyring was asked for.
    const char* chosen = std::getenv("ORVANE_SYNC_KEY_STORE");
    // Falls back to the file store only when the store was a keyring not asked for through
    // ORVANE_SYNC_KEY_STORE; a file store that cannot save, or a requested keyring, fails the
    // set-up.
    if ((*store)->kind() != "keyring" || (chosen && std::string_view(chosen) == "keyring")) {
      return fail(fmt::format("cannot keep the sync key: {}", saved.error()));
    }
    store = file_key_store(config_dir);
    if (auto kept = (*store)->save(folder.string(), key->to_hex()); !kept) {
      return fail(fmt::format("cannot keep the sync key: {}; nor in a file: {}", saved.error(), kept.error()));
    }
  }

  auto device = local_device_id(db);
  if (!device) return fail(device.error());
  auto stored_name = setting(db, settings::kSyncDeviceName);
  if (!stored_name) return fail(stored_name.error());
  // An explicit name wins, then a non-empty stored name, then the host's name.
  const std::string name =
      request.name ? *request.name : (*stored_name && !(*stored_name)->empty() ? **stored_name : host_name());
  auto previous = setting(db, settings::kSyncFolder);
  if (!previous) return fail(previous.error());
  // A lost key counts as a new folder too, so known devices are forgotten and everything is queued
  // again under the new id.
  const bool new_folder = !*previous || **previous != folder.string() || lost_key;
  // What this device wrote under the lost key nobody else can read: it
  // starts again under a new id, and everything it has goes out again.
  const std::optional<std::string> old_device = lost_key ? std::optional(*device) : std::nullopt;
  if (old_device) *device = random_hex(16);

  // IMMEDIATE takes the write lock at once; all these writes land together or, on any failure, are
  // rolled back and the earlier settings stay.
  if (auto begun = db::exec(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  auto prepared = [&]() -> Status {
    if (auto done = settings::write_setting(db, settings::kSyncFolder, folder.string()); !done) return done;
    if (auto done = settings::write_setting(db, settings::kSyncDeviceName, name); !done) return done;
    if (auto done = db::set_local_value(db, "key_store", (*store)->kind()); !done) return done;
    // Clears the error a previous failed round left for sync_status.
    if (auto done = db::set_local_value(db, "last_error", ""); !done) return done;
    if (auto done = db::set_local_value(db, "device_id", *device); !done) return done;
    if (new_folder) {
      // Another folder holds other logs: read them all from their start,
      // and bring everything this device has.
      if (auto done = db::exec(db, "DELETE FROM sync_devices; DELETE FROM sync_local WHERE key = 'device_file'");
          !done) {
        return done;
      }
      if (auto done = queue_everything(db); !done) return done;
    }
    return {};
  }();
  if (!prepared) {
    (void)db::exec(db, "ROLLBACK");
    return fail(prepared.error());
  }
  if (auto committed = db::exec(db, "COMMIT"); !committed) return fail(committed.error());
  // Runs only after the commit, so the database change is final before the old files go; its
  // failures do not fail the set-up.
  if (old_device) remove_lost_files(db, folder, *lost_key, *old_device);

  auto round = exchange(db, folder, *key, name);
  if (!round) return fail(round.error());
  return SetupDone{folder.string(), *device, name, std::string((*store)->kind()), std::move(*round)};
}

Result<std::optional<ExchangeReport>> sync_once(sqlite3* db, const fs::path& config_dir, const KeyringOpener& keyring) {
  auto folder = setting(db, settings::kSyncFolder);
  if (!folder) return fail(folder.error());
  // An absent or empty folder setting means sync is off: success with no report.
  if (!*folder || (*folder)->empty()) return std::optional<ExchangeReport>();
  auto kind = db::local_value(db, "key_store");
  if (!kind) return fail(kind.error());
  // With no recorded store kind the file store is used.
  auto store = open_key_store(kind->value_or("file"), config_dir, keyring);
  // Stores the message as last_error before failing, so sync_status can show key problems;
  // database and exchange failures below are returned without it.
  auto remember = [&](std::string error) {
    (void)db::set_local_value(db, "last_error", error);
    return fail(std::move(error));
  };
  if (!store) return remember(store.error());
  auto hex = (*store)->load(**folder);
  if (!hex) return remember(fmt::format("cannot read the sync key: {}", hex.error()));
  // A stored value that is not valid hex is treated the same as no key.
  auto key = *hex ? SyncKey::from_hex(**hex) : std::nullopt;
  if (!key) return remember("the sync key is missing on this device: set sync up again with the passphrase");
  auto name = setting(db, settings::kSyncDeviceName);
  if (!name) return fail(name.error());
  auto round = exchange(db, **folder, *key, name->value_or(host_name()));
  if (!round) return fail(round.error());
  return std::optional<ExchangeReport>(std::move(*round));
}

// Every value absent from the database becomes JSON null rather than an error; the folder is also
// null when set to an empty string, and last_error when empty, which is how a successful set-up
// leaves it.
Result<nlohmann::json> sync_status(sqlite3* db) {
  auto folder = setting(db, settings::kSyncFolder);
  if (!folder) return fail(folder.error());
  auto name = setting(db, settings::kSyncDeviceName);
  if (!name) return fail(name.error());
  auto device = db::local_value(db, "device_id");
  if (!device) return fail(device.error());
  auto last_error = db::local_value(db, "last_error");
  if (!last_error) return fail(last_error.error());
  auto key_store = db::local_value(db, "key_store");
  if (!key_store) return fail(key_store.error());

  nlohmann::json devices = nlohmann::json::array();
  auto rows = Statement::prepare(db,
                                 "SELECT device_id, name, last_activity, ops_applied, problem FROM sync_devices "
                                 "ORDER BY name, device_id");
  if (!rows) return fail(rows.error());
  while (true) {
    auto row = rows->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    auto optional = [](const std::optional<std::string>& text) {
      return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
    };
    // The ops_applied column is reported as "applied_through"; devices come ordered by name, then
    // id.
    devices.push_back({{"id", rows->text(0)},
                       {"name", optional(rows->optional_text(1))},
                       {"last_activity", optional(rows->optional_text(2))},
                       {"applied_through", rows->number(3)},
                       {"problem", optional(rows->optional_text(4))}});
  }
  const bool on = *folder && !(*folder)->empty();
  return nlohmann::json{
      {"folder", on ? nlohmann::json(**folder) : nlohmann::json(nullptr)},
      {"device",
       {{"id", *device ? nlohmann::json(**device) : nlohmann::json(nullptr)},
        {"name", *name ? nlohmann::json(**name) : nlohmann::json(nullptr)}}},
      {"devices", std::move(devices)},
      {"last_error", *last_error && !(*last_error)->empty() ? nlohmann::json(**last_error) : nlohmann::json(nullptr)},
      {"key_store", *key_store ? nlohmann::json(**key_store) : nlohmann::json(nullptr)}};
}

}  // namespace orvane::sync
