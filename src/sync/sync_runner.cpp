#include "sync/sync_runner.h"

#include <fmt/format.h>

#include "schema/writable_history.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "sql/config_dir.h"
#include "sync/db_access.h"
#include "sync/sync_folder.h"
#include "sync/sync_setup.h"

namespace orvane::sync {

namespace fs = std::filesystem;

SyncRunner::SyncRunner(fs::path config_dir, KeyringOpener keyring, SyncRound round)
    : config_dir_(std::move(config_dir)), keyring_(std::move(keyring)), round_(std::move(round)) {}

std::map<std::string, uintmax_t> SyncRunner::log_sizes(const fs::path& folder) {
  std::map<std::string, uintmax_t> sizes;
  for (const std::string& device : devices_in(folder)) {
    std::error_code error;
    sizes[device] = fs::file_size(log_file(folder, device), error);
    if (error) sizes[device] = 0;
  }
  return sizes;
}

bool SyncRunner::has_work(sqlite3* db, const fs::path& folder) {
  if (retry_ || last_folder_ != folder) return true;
  auto pending = db::Statement::prepare(db, "SELECT EXISTS (SELECT 1 FROM sync_outbox)");
  if (!pending) return true;
  auto row = pending->step();
  if (!row || (*row && pending->number(0) != 0)) return true;
  return log_sizes(folder) != seen_sizes_;
}

RunOutcome SyncRunner::run() {
  RunOutcome outcome;
  if (!db_) {
    auto opened = schema::open_writable_history(sql::database_file(config_dir_));
    if (!opened) {
      outcome.error = "sync cannot open the history: " + opened.error();
      return outcome;
    }
    db_ = std::move(*opened);
  }
  auto folder = settings::read_setting(db_.get(), settings::kSyncFolder);
  if (!folder) {
    outcome.error = "sync cannot read its settings: " + folder.error();
    return outcome;
  }
  if (!*folder || (*folder)->empty()) {
    last_folder_.reset();
    return outcome;
  }
  const fs::path path = **folder;
  outcome.folder = path;
  if (!has_work(db_.get(), path)) return outcome;
  last_folder_ = path;
  // Taken before the round reads: a log that grows while it reads (Syncthing
  // brings a record in) differs from these afterwards, and the nudge its
  // arrival sends finds work. Taken after, the growth would count as seen
  // and its records would wait for some later change to be read.
  std::map<std::string, uintmax_t> sizes_before = log_sizes(path);
  auto round = round_(db_.get(), config_dir_, keyring_);
  if (!round) {
    retry_ = true;
    outcome.error = "sync: " + round.error();
    outcome.log_lines.push_back(*outcome.error);
    return outcome;
  }
  // This device's own log grew by the round's own writing: nothing to read.
  // (Taken as the next check takes it: a log that is not there is not listed.)
  const auto sizes_after = log_sizes(path);
  if (auto own = db::local_value(db_.get(), "device_id"); own && *own) {
    sizes_before.erase(**own);
    if (auto found = sizes_after.find(**own); found != sizes_after.end()) sizes_before.insert(*found);
  }
  seen_sizes_ = std::move(sizes_before);
  retry_ = false;
  if (!*round) return outcome;
  const ExchangeReport& report = **round;
  if (report.written > 0) outcome.log_lines.push_back(fmt::format("sync: wrote {} operations", report.written));
  for (const DeviceApplied& applied : report.applied) {
    outcome.log_lines.push_back(fmt::format("sync: applied {} operations from {}", applied.operations, applied.name));
  }
  for (const std::string& problem : report.problems) {
    outcome.log_lines.push_back("sync: " + problem);
    if (problem.starts_with("waiting")) retry_ = true;
  }
  outcome.rows_changed = report.rows_changed;
  return outcome;
}

}  // namespace orvane::sync
