#include "app/facilities.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "app/storage_failures.h"
#include "schema/migrations.h"
#include "sql/bridge.h"

namespace orvane::app {
namespace {

// For the start-up benchmark: the first database load marks the page as
// ready, since the page opens the database only once its script runs.
void mark_ready_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const char* path = std::getenv("ORVANE_READY_FILE")) {
      if (FILE* file = std::fopen(path, "w")) {
        std::fputs("ready\n", file);
        std::fclose(file);
      }
    }
  });
}

// One store for the process: filled by the monitor thread, read by the
// bridge on command workers.
const std::shared_ptr<sql::HeldCaptures>& held_captures() {
  static const auto held = std::make_shared<sql::HeldCaptures>();
  return held;
}

}  // namespace

const std::shared_ptr<image_text::NewImagesBell>& new_images_bell() {
  static const auto bell = std::make_shared<image_text::NewImagesBell>();
  return bell;
}

namespace {

// The process's bridge, once installed, for open_database_early().
std::shared_ptr<sql::Bridge>& installed_bridge() {
  static std::shared_ptr<sql::Bridge> bridge;
  return bridge;
}

shell::Plugin sql_bridge() {
  auto failures = std::make_shared<StorageFailureLog>();
  auto bridge = installed_bridge() =
      std::make_shared<sql::Bridge>(sql::default_config_dir(), schema::migrations(), held_captures(),
                                    [failures](std::string_view message) { failures->report("checkpoint", message); });
  return {.name = "sql", .handle = [bridge, failures](std::string_view command, const shell::Json& args) {
            auto answer = bridge->handle(command, args);
            if (answer && command == "load") mark_ready_once();
            // A capture stored, the setting turned on, the list reloaded
            // after `orvane add`: the image-text reader has a look (it does
            // not poll the file).
            if (answer && (command == "execute" || command == "select")) new_images_bell()->ring();
            if (!answer) failures->report(command, answer.error());
            return answer;
          }};
}

}  // namespace

void hold_announced_capture(const clipboard::Capture& capture) {
  held_captures()->hold(capture.content_hash(), capture.content());
}

void open_database_early(const shell::AppHandle& app) {
  const std::shared_ptr<sql::Bridge> bridge = installed_bridge();
  if (!bridge || !app) return;
  // What the page's own load will find done. Its failure is left for that
  // load to meet again and report: a failed load writes nothing.
  // (Only running out of memory throws; the worker's guard logs that.)
  app->spawn([bridge] { (void)bridge->handle("load", shell::Json{{"db", schema::kDatabaseUrl}}); });
}

std::vector<shell::Plugin> install_facilities() {
  // Only the SQL bridge is provided. The others are named so the permission
  // table can let the page reach them, and answer that they are not
  // available: nothing in Orvane calls them.
  return {
      {.name = "opener", .handle = nullptr},
      sql_bridge(),
      {.name = "clipboard-manager", .handle = nullptr},
      {.name = "global-shortcut", .handle = nullptr},
      {.name = "autostart", .handle = nullptr},
      {.name = "positioner", .handle = nullptr},
  };
}

}  // namespace orvane::app
