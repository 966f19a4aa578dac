// The page's SQL bridge: "plugin:sql|load", "|execute", "|select", "|close".
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/rebuildable_caches.h"
#include "shell/result.h"
#include "sql/config_dir.h"
#include "sql/held_captures.h"
#include "sql/migration.h"

namespace orvane::sql {

// One connection per loaded database, opened by the first load of its URL
// and shared by every command worker. Statements on one database run one at
// a time; statements on different databases run side by side.
class Bridge {
 public:
  // Told of a failure no command answers for (a checkpoint of the log
  // after a commit); without one it goes to stderr.
  using FailureReport = std::function<void(std::string_view message)>;
  // Told after each checkpoint attempt of a database loaded from then on,
  // with the failure (empty on success); see BackgroundCheckpoint.
  using CheckpointAttempted = std::function<void(std::string_view failure)>;

  // `held_captures`, when given, lets statements bind announced captures by
  // hash (see held_captures.h).
  Bridge(std::filesystem::path config_dir, MigrationList migrations,
         std::shared_ptr<HeldCaptures> held_captures = nullptr, FailureReport report = nullptr);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // command: "load" {db} → the URL; "execute" {db, query, values} →
  // [rowsAffected, lastInsertId]; "select" {db, query, values} → array of
  // row objects; "close" {db?} → true (no db closes every database);
  // "status" {db} → {read_only: why nothing can be written, or null}.
  // Thread-safe; errors carry SQLite's own message. Only running out of
  // memory (multi-megabyte rows) throws; the command router answers that.
  Result<nlohmann::json> handle(std::string_view command, const nlohmann::json& args);

  // Watches the checkpoints of the databases loaded after the call (tests
  // wait on an attempt instead of sleeping).
  void observe_checkpoints(CheckpointAttempted attempted);

 private:
  struct OpenDatabase;

  Result<nlohmann::json> load(const nlohmann::json& args);
  Result<nlohmann::json> run(std::string_view command, const nlohmann::json& args);
  Result<nlohmann::json> close(const nlohmann::json& args);
  Result<nlohmann::json> status(const nlohmann::json& args);
  std::shared_ptr<OpenDatabase> find(const std::string& url);
  // Empties the page cache of each database a big value was read from.
  void release_big_pages();

  const std::filesystem::path config_dir_;
  const MigrationList migrations_;
  const std::shared_ptr<HeldCaptures> held_captures_;
  const FailureReport report_;
  // Held for a whole load, so a database is opened and migrated only once
  // even when several workers load it at the same moment.
  std::mutex load_mutex_;
  CheckpointAttempted checkpoint_attempted_;  // guarded by load_mutex_
  std::mutex registry_mutex_;                 // guards open_
  std::map<std::string, std::shared_ptr<OpenDatabase>> open_;
  // Last, so it is unregistered before anything its release reads is gone.
  base::RebuildableCache page_caches_;
};

}  // namespace orvane::sql
