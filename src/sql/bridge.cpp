#include "sql/bridge.h"

#include <utility>
#include <vector>

#include "sql/bridge_args.h"
#include "sql/database_file.h"
#include "sql/database_url.h"
#include "sql/migrator.h"
#include "sql/sqlite_handles.h"
#include "sql/statement.h"

namespace orvane::sql {

struct Bridge::OpenDatabase {
  std::mutex mutex;         // one statement at a time on the connection
  ConnectionHandle connection;  // empty once closed
};

namespace {

std::string not_loaded(const std::string& url) { return "database " + url + " is not loaded"; }

}  // namespace

Bridge::Bridge(std::filesystem::path config_dir, MigrationList migrations)
    : config_dir_(std::move(config_dir)), migrations_(std::move(migrations)) {}

Bridge::~Bridge() = default;

Result<nlohmann::json> Bridge::handle(std::string_view command, const nlohmann::json& args) {
  if (command == "load") return load(args);
  if (command == "execute" || command == "select") return run(command, args);
  if (command == "close") return close(args);
  return fail("unknown SQL command: " + std::string(command));
}

Result<nlohmann::json> Bridge::load(const nlohmann::json& args) {
  auto url = required_string(args, "db");
  if (!url) return fail(url.error());
  auto file = database_file_for(config_dir_, *url);
  if (!file) return fail(file.error());

  std::lock_guard load_lock(load_mutex_);
  if (find(*url)) return *url;

  const auto cannot = [&](const std::string& why) { return fail("cannot load " + *url + ": " + why); };
  if (auto made = ensure_private_directory(config_dir_); !made) return cannot(made.error());
  auto connection = open_database_file(*file);
  if (!connection) return cannot(connection.error());
  sqlite3* db = connection->get();

  static const std::vector<Migration> kNone;
  const auto registered = migrations_.find(*url);
  const auto& migrations = registered == migrations_.end() ? kNone : registered->second;
  // Checked before anything is written, so a refused file stays as it was.
  auto pending = pending_migrations(db, migrations);
  if (!pending) return cannot(pending.error());
  if (auto configured = configure_connection(db); !configured) return cannot(configured.error());
  if (!pending->empty()) {
    if (auto migrated = apply_migrations(db, migrations); !migrated) return cannot(migrated.error());
  }

  auto database = std::make_shared<OpenDatabase>();
  database->connection = std::move(*connection);
  std::lock_guard registry_lock(registry_mutex_);
  open_.emplace(*url, std::move(database));
  return *url;
}

Result<nlohmann::json> Bridge::run(std::string_view command, const nlohmann::json& args) {
  auto url = required_string(args, "db");
  if (!url) return fail(url.error());
  auto query = required_string(args, "query");
  if (!query) return fail(query.error());
  auto values = values_of(args);
  if (!values) return fail(values.error());

  const auto database = find(*url);
  if (!database) return fail(not_loaded(*url));
  std::lock_guard lock(database->mutex);
  if (!database->connection) return fail(not_loaded(*url));
  sqlite3* db = database->connection.get();
  return command == "execute" ? run_execute(db, *query, **values) : run_select(db, *query, **values);
}

Result<nlohmann::json> Bridge::close(const nlohmann::json& args) {
  if (!args.is_object()) return fail("arguments must be an object");
  std::vector<std::shared_ptr<OpenDatabase>> closing;
  {
    std::lock_guard registry_lock(registry_mutex_);
    if (args.contains("db") && !args["db"].is_null()) {
      auto url = required_string(args, "db");
      if (!url) return fail(url.error());
      const auto found = open_.find(*url);
      if (found == open_.end()) return fail(not_loaded(*url));
      closing.push_back(std::move(found->second));
      open_.erase(found);
    } else {
      for (auto& [url, database] : open_) closing.push_back(std::move(database));
      open_.clear();
    }
  }
  // Waits for a statement in flight to finish; workers queued behind it then
  // find the connection gone and answer "not loaded".
  for (const auto& database : closing) {
    std::lock_guard lock(database->mutex);
    database->connection.reset();
  }
  return true;
}

std::shared_ptr<Bridge::OpenDatabase> Bridge::find(const std::string& url) {
  std::lock_guard registry_lock(registry_mutex_);
  const auto found = open_.find(url);
  return found == open_.end() ? nullptr : found->second;
}

}  // namespace orvane::sql
