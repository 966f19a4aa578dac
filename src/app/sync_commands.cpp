/*
 * Serves the page's two sync commands and holds the sync service that is started at setup. Both
 * commands move the reply into a spawned task, so dispatch returns at once; each task opens the
 * history database itself. SyncHolder keeps the service under a mutex. A setup_sync that finishes
 * before start, or after start failed, therefore nudges nothing.
 */
#include "app/sync_commands.h"

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "schema/writable_history.h"
#include "shell/shell.h"
#include "sql/config_dir.h"
#include "sync/sync_setup.h"

namespace orvane::app {
namespace {

// Wraps open_system_keyring in an opener, so the keyring is opened only if set_up_sync calls it.
sync::KeyringOpener keyring() {
  return [] { return sync::open_system_keyring(); };
}

// A missing key and a non-string value both come back as nullopt, so callers cannot tell them
// apart.
std::optional<std::string> text_argument(const shell::Json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Result<nlohmann::json> status() {
  auto db = schema::open_writable_history(sql::database_file(sql::default_config_dir()));
  if (!db) return fail(db.error());
  return sync::sync_status(db->get());
}

nlohmann::json set_up(const shell::Json& args) {
  auto folder = text_argument(args, "folder");
  auto passphrase = text_argument(args, "passphrase");
  // Folder and passphrase must be non-empty strings; each failure is answered as {ok: false,
  // error} and no database is opened.
  if (!folder || folder->empty()) return {{"ok", false}, {"error", "choose a folder to sync through"}};
  if (!passphrase || passphrase->empty()) return {{"ok", false}, {"error", "type the sync passphrase"}};
  auto name = text_argument(args, "name");
  // An empty name is treated as absent, so set_up_sync receives either a non-empty name or none.
  if (name && name->empty()) name.reset();
  const auto dir = sql::default_config_dir();
  auto db = schema::open_writable_history(sql::database_file(dir));
  if (!db) return {{"ok", false}, {"error", db.error()}};
  auto done =
      sync::set_up_sync(db->get(), dir, {.folder = *folder, .passphrase = *passphrase, .name = name}, keyring());
  if (!done) return {{"ok", false}, {"error", done.error()}};
  return {{"ok", true}};
}

}  // namespace

void SyncHolder::start(const shell::AppHandle& app) {
  auto started = sync::start_sync_service(
      sql::default_config_dir(),
      {.rows_changed = [app] { app->emit(shell::kHistoryChangedEvent, shell::Json::object()); },
       .log =
           [](const std::string& line) {
             diagnostics::debug_log(line);
             // Every line goes to the debug log. Only lines containing "failed", "damaged" or
             // "passphrase" are also printed to stderr.
             if (line.find("failed") != std::string::npos || line.find("damaged") != std::string::npos ||
                 line.find("passphrase") != std::string::npos) {
               fmt::print(stderr, "orvane: {}\n", line);
             }
           }});
  // A failed start is only reported: service_ stays empty and nudge does nothing.
  if (!started) {
    diagnostics::debug_log("sync: not started: " + started.error());
    fmt::print(stderr, "orvane: sync not started: {}\n", started.error());
    return;
  }
  std::lock_guard lock(mutex_);
  service_ = std::move(*started);
}

void SyncHolder::nudge() {
  std::lock_guard lock(mutex_);
  if (service_) service_->nudge();
}

bool dispatch_sync_command(shell::Invocation& invocation, const std::shared_ptr<SyncHolder>& holder) {
  if (invocation.command == "get_sync_status") {
    // The reply is moved into the task, so invocation.reply must not be used afterwards.
    invocation.app->spawn([reply = std::move(invocation.reply)] {
      try {
        reply(status());
      } catch (const std::exception& error) {
        reply(fail(error.what()));
      }
    });
    return true;
  }
  if (invocation.command == "setup_sync") {
    invocation.app->spawn([reply = std::move(invocation.reply), args = invocation.args, holder] {
      try {
        auto answer = set_up(args);
        // Only a setup that answered ok nudges the running service.
        if (answer["ok"] == true) holder->nudge();
        reply(std::move(answer));
      } catch (const std::exception& error) {
        // Exceptions are answered in the same {ok, error} shape that set_up returns.
        // get_sync_status answers a failed Result instead.
        reply(nlohmann::json{{"ok", false}, {"error", error.what()}});
      }
    });
    return true;
  }
  return false;
}

}  // namespace orvane::app
