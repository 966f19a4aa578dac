#include "sql/bridge.h"

#include <utility>
#include <vector>

#include "base/freed_memory.h"
#include "sql/background_checkpoint.h"
#include "sql/big_values.h"
#include "sql/bridge_args.h"
#include "sql/database_file.h"
#include "sql/database_url.h"
#include "sql/migrator.h"
#include "sql/soundness_check.h"
#include "sql/sqlite_handles.h"
#include "sql/statement.h"

namespace orvane::sql {

struct Bridge::OpenDatabase {
  std::mutex mutex;  // one statement at a time on the connection
  // Declared before the connection, so it outlives the connection's hook.
  std::unique_ptr<BackgroundCheckpoint> checkpoint;  // none when read-only
  ConnectionHandle connection;                       // empty once closed
  std::string read_only;                             // why nothing can be written; empty when writable
  std::unique_ptr<SoundnessCheck> check;             // gates every write
  // A read answered a big value since the cache was last released: its
  // pages sit in the cache until the panel hides (see big_values.h).
  bool holds_big_pages = false;
};

namespace {

std::string not_loaded(const std::string& url) { return "database " + url + " is not loaded"; }

}  // namespace

Bridge::Bridge(std::filesystem::path config_dir, MigrationList migrations, std::shared_ptr<HeldCaptures> held_captures,
               FailureReport report)
    : config_dir_(std::move(config_dir)),
      migrations_(std::move(migrations)),
      held_captures_(std::move(held_captures)),
      report_(std::move(report)),
      page_caches_([this] { release_big_pages(); }) {}

Bridge::~Bridge() = default;

void Bridge::release_big_pages() {
  std::vector<std::shared_ptr<OpenDatabase>> databases;
  {
    std::lock_guard registry_lock(registry_mutex_);
    for (const auto& [url, database] : open_) databases.push_back(database);
  }
  for (const auto& database : databases) {
    // A statement in flight keeps its pages; this database is released at
    // the next hide instead of making the caller wait.
    std::unique_lock lock(database->mutex, std::try_to_lock);
    if (!lock.owns_lock() || !database->holds_big_pages || !database->connection) continue;
    sqlite3_db_release_memory(database->connection.get());
    database->holds_big_pages = false;
  }
}

void Bridge::observe_checkpoints(CheckpointAttempted attempted) {
  std::lock_guard load_lock(load_mutex_);
  checkpoint_attempted_ = std::move(attempted);
}

Result<nlohmann::json> Bridge::handle(std::string_view command, const nlohmann::json& args) {
  if (command == "load") return load(args);
  if (command == "execute" || command == "select") return run(command, args);
  if (command == "close") return close(args);
  if (command == "status") return status(args);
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
  auto opened = open_database_file(*file);
  if (!opened) return cannot(opened.error());
  sqlite3* db = opened->connection.get();

  static const std::vector<Migration> kNone;
  const auto registered = migrations_.find(*url);
  const auto& migrations = registered == migrations_.end() ? kNone : registered->second;
  // Everything below is decided before anything is written, so a refused
  // file stays byte for byte as it was.
  if (!migrations.empty()) {
    if (auto ours = check_is_ours(db, file->string(), migrations); !ours) return cannot(ours.error());
  }
  // Bookkeeping and migration errors name the file, as the others do.
  const auto in_file = [&](const std::string& why) { return cannot(file->string() + ": " + why); };
  auto pending = pending_migrations(db, migrations);
  if (!pending) return in_file(pending.error());
  auto database = std::make_shared<OpenDatabase>();
  database->read_only = opened->read_only;
  if (!opened->read_only.empty()) {
    if (!pending->empty()) return cannot("it needs upgrading, but " + opened->read_only);
    // Nothing can be written, so nothing needs the verdict; damage shows as
    // the error of the read that meets it.
    database->check = std::make_unique<SoundnessCheck>(Status{});
  } else {
    const bool migrating = !pending->empty() && !opened->fresh;
    // A migration rewrites the history, so it waits for the full check; an
    // ordinary start only reads the header and schema and checks the rest
    // beside the page's first reads.
    if (migrating) {
      if (auto sound = check_soundness(db, *file); !sound) return cannot(sound.error());
    }
    // Switching to WAL writes the header, so it follows the migrations: a
    // refused upgrade rolls back to the very bytes it found.
    if (!pending->empty()) {
      if (auto migrated = apply_migrations(db, migrations); !migrated) return in_file(migrated.error());
    }
    if (auto configured = configure_connection(db); !configured) return cannot(configured.error());
    database->check = opened->fresh || migrating ? std::make_unique<SoundnessCheck>(Status{})
                                                 : std::make_unique<SoundnessCheck>(*file);
    database->checkpoint = std::make_unique<BackgroundCheckpoint>(*file, report_, checkpoint_attempted_);
    database->checkpoint->watch(db);
  }

  database->connection = std::move(opened->connection);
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
  std::unique_lock lock(database->mutex);
  if (!database->connection) return fail(not_loaded(*url));
  // Writes wait for the full check; reads go ahead meanwhile, but not once
  // the file is known to be damaged.
  const auto verdict =
      command == "execute" ? std::optional<Status>(database->check->wait()) : database->check->verdict();
  if (verdict && !*verdict) return fail(verdict->error());
  sqlite3* db = database->connection.get();
  HeldBindings held{.source = held_captures_.get(), .used = {}};
  const bool writing = command == "execute";
  auto answer = writing ? run_execute(db, *query, **values, &held) : run_select(db, *query, **values, &held);
  // Stored now: the core need not hold it any longer.
  if (answer && writing && held_captures_) {
    for (const auto& [hash, content] : held.used) held_captures_->release(hash);
  }
  // A big value written (a capture, mostly while the panel is hidden) is
  // not read again soon: its pages go at once. One read (the card, a copy)
  // may be read again while the panel is shown: its pages go as it hides,
  // with the texts a search keeps in the cache, which a hide with no big
  // read leaves in place for the next keystroke.
  if (writing && (holds_big_value(**values) || holds_big_value(held))) {
    sqlite3_db_release_memory(db);
    lock.unlock();
    base::release_freed_memory();
  } else if (answer && !writing && holds_big_value(*answer)) {
    database->holds_big_pages = true;
  }
  return answer;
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
    // The last connection to close copies the log back and removes it.
    database->checkpoint.reset();
  }
  return true;
}

Result<nlohmann::json> Bridge::status(const nlohmann::json& args) {
  auto url = required_string(args, "db");
  if (!url) return fail(url.error());
  const auto database = find(*url);
  if (!database) return fail(not_loaded(*url));
  std::lock_guard lock(database->mutex);
  if (!database->connection) return fail(not_loaded(*url));
  nlohmann::json answer = nlohmann::json::object();
  answer["read_only"] = database->read_only.empty() ? nlohmann::json(nullptr) : nlohmann::json(database->read_only);
  return answer;
}

std::shared_ptr<Bridge::OpenDatabase> Bridge::find(const std::string& url) {
  std::lock_guard registry_lock(registry_mutex_);
  const auto found = open_.find(url);
  return found == open_.end() ? nullptr : found->second;
}

}  // namespace orvane::sql
