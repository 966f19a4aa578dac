/*
 * Carries out the sync subcommands against the history database in the default config directory.
 * Setup reads a passphrase from standard input and sets sync up. Status runs one exchange round
 * before reporting, as text or JSON. sync_after_change runs a round after an edit when a sync
 * folder is set. Failures go to stderr and give kNoSuchEntry. The connection is closed before
 * `tell` runs.
 */
#include "cli/sync_command.h"

#include <iostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/history_db.h"
#include "cli/output.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "sql/config_dir.h"
#include "sync/sync_setup.h"

namespace orvane::cli {
namespace {

std::filesystem::path config_dir() { return sql::default_config_dir(); }

// Prints the message with the program's prefix and returns the failure status, so callers can
// `return failed(...)` directly.
int failed(std::string_view message) {
  fmt::print(stderr, "orvane: {}\n", message);
  return kNoSuchEntry;
}

// Each source that was applied gets one line on stdout. Problems go to stderr and do not change
// the exit status.
void say_round(const sync::ExchangeReport& report) {
  for (const auto& applied : report.applied) {
    fmt::print("Applied {} operations from {}\n", applied.operations, applied.name);
  }
  for (const auto& problem : report.problems) fmt::print(stderr, "orvane: sync: {}\n", problem);
}

// A JSON null or a non-string falls back to the given wording. For example, a null "folder" prints
// the sync-is-off hint.
std::string text_or(const nlohmann::json& value, std::string_view otherwise) {
  return value.is_string() ? value.get<std::string>() : std::string(otherwise);
}

}  // namespace

int sync_setup(const SyncWords& words, const sync::KeyringOpener& keyring, const std::function<void()>& tell) {
  std::string passphrase;
  // Only the first line is read. A trailing CR is dropped, so "secret\r\n" yields "secret".
  std::getline(std::cin, passphrase);
  if (!passphrase.empty() && passphrase.back() == '\r') passphrase.pop_back();
  if (passphrase.empty()) return failed("sync setup reads the passphrase from standard input, and it was empty");
  // Opening for writing creates the database and its schema when missing, since setup stores its
  // settings there.
  auto db = open_for_writing(sql::database_file(config_dir()));
  if (!db) return failed(fmt::format("cannot open the history: {}", db.error()));
  auto done =
      sync::set_up_sync(db->get(), config_dir(),
                        {.folder = *words.folder, .passphrase = std::move(passphrase), .name = words.name}, keyring);
  if (!done) return failed(done.error());
  fmt::print("Sync set up: folder {}, this device {} ({}), key kept in the {}\n", done->folder, done->device_name,
             done->device_id, done->key_store);
  say_round(done->first_round);
  db->reset();
  // The running Orvane watches the setting's change through this call too.
  tell();
  return kDone;
}

int sync_status(const SyncWords& words, const sync::KeyringOpener& keyring, const std::function<void()>& tell) {
  // Without a database there is no sync set up, and nothing to create.
  std::error_code missing;
  // Given an error_code, exists() does not throw; a path it cannot check counts as missing and is
  // reported as sync off.
  if (!std::filesystem::exists(sql::database_file(config_dir()), missing)) {
    // Has the same keys as a real status, with every field null and no devices, so the JSON is
    // read the same way either way.
    const nlohmann::json off{{"folder", nullptr},
                             {"device", {{"id", nullptr}, {"name", nullptr}}},
                             {"devices", nlohmann::json::array()},
                             {"last_error", nullptr},
                             {"key_store", nullptr}};
    write_out(words.json ? off.dump() + "\n" : "Folder: (sync is off: orvane sync setup --folder DIR)\n");
    return kDone;
  }
  auto db = open_for_writing(sql::database_file(config_dir()));
  if (!db) return failed(fmt::format("cannot open the history: {}", db.error()));
  // A round first, so the status says how things stand now; its failure is
  // the status's last error.
  auto round = sync::sync_once(db->get(), config_dir(), keyring);
  // True only when the round succeeded, produced a report and changed rows. A failed round still
  // lets the status print and does not call `tell`.
  const bool changed = round && *round && (*round)->rows_changed;
  auto status = sync::sync_status(db->get());
  if (!status) return failed(fmt::format("cannot read the sync status: {}", status.error()));
  db->reset();
  if (changed) tell();
  if (words.json) {
    // The replace handler puts U+FFFD in place of invalid UTF-8 in any string, such as a device
    // name, instead of throwing from dump().
    write_out(status->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    return kDone;
  }
  const auto& s = *status;
  std::string out;
  out += fmt::format("Folder: {}\n", text_or(s["folder"], "(sync is off: orvane sync setup --folder DIR)"));
  out += fmt::format("This device: {} ({})\n", text_or(s["device"]["name"], "unnamed"),
                     text_or(s["device"]["id"], "no id yet"));
  out += fmt::format("Key kept in: {}\n", text_or(s["key_store"], "nowhere yet"));
  if (s["devices"].empty()) {
    out += "Devices seen: none yet\n";
  } else {
    out += "Devices seen:\n";
    for (const auto& device : s["devices"]) {
      // Each device prints as "  NAME (ID): last active WHEN, N operations applied", followed by
      // "; PROBLEM" when one is recorded.
      out += fmt::format("  {} ({}): last active {}, {} operations applied{}\n", text_or(device["name"], "unnamed"),
                         device["id"].get<std::string>(), text_or(device["last_activity"], "never"),
                         device["applied_through"].get<int64_t>(),
                         device["problem"].is_string() ? "; " + device["problem"].get<std::string>() : "");
    }
  }
  out += fmt::format("Last error: {}\n", text_or(s["last_error"], "none"));
  write_out(out);
  return kDone;
}

void sync_after_change(const sync::KeyringOpener& keyring) {
  auto db = open_for_writing(sql::database_file(config_dir()));
  if (!db) return;
  auto folder = settings::read_setting(db->get(), settings::kSyncFolder);
  // Returns quietly when the setting cannot be read, is absent or is empty, just as it does when
  // the database will not open.
  if (!folder || !*folder || (*folder)->empty()) return;
  // Only a failed round is reported. The edit itself has already been saved, and nothing is
  // returned, so the caller's exit status stays the same.
  if (auto round = sync::sync_once(db->get(), config_dir(), keyring); !round) {
    fmt::print(stderr, "orvane: the change is saved, but not yet written to the sync folder: {}\n", round.error());
  }
}

}  // namespace orvane::cli
