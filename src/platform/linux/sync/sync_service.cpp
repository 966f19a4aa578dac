// The sync service on GLib: a thread running a main context of its own, on
// which file monitors watch the configuration directory (every write to the
// database touches its WAL file: the page's, the command line's, a capture)
// and the sync folder (others' logs and blobs, copied in by Syncthing with a
// rename). Each change starts a short timer; when it fires, a round runs if
// there is anything to do. Rounds never run on the GTK main loop.
#include "sync/sync_service.h"

#include <gio/gio.h>

#include <algorithm>
#include <exception>
#include <set>
#include <thread>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "sync/sync_folder.h"
#include "sync/sync_runner.h"

namespace orvane::sync {
namespace {

namespace fs = std::filesystem;

// Changes closer together than this are one round: a page write is several
// statements, Syncthing renames several files.
constexpr guint kSettleMs = 120;

// Cancelled before it goes, so no change arrives for a watch that is gone.
struct MonitorRelease {
  void operator()(GFileMonitor* monitor) const {
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
};
using MonitorPtr = std::unique_ptr<GFileMonitor, MonitorRelease>;

class GioSyncService final : public SyncService {
 public:
  GioSyncService(fs::path config_dir, SyncServiceHooks hooks)
      : config_dir_(std::move(config_dir)),
        hooks_(std::move(hooks)),
        runner_(config_dir_, [] { return open_system_keyring(); }),
        context_(g_main_context_new()),
        loop_(g_main_loop_new(context_, FALSE)) {
    thread_ = std::thread([this] { serve(); });
  }

  ~GioSyncService() override {
    on_service_thread(
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    if (thread_.joinable()) thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  void nudge() override {
    on_service_thread(
        +[](gpointer self) -> gboolean {
          static_cast<GioSyncService*>(self)->schedule();
          return G_SOURCE_REMOVE;
        },
        this);
  }

 private:
  // Always on the service's thread, even before its loop runs
  // (g_main_context_invoke would run it on the caller's thread then).
  void on_service_thread(GSourceFunc work, gpointer data) {
    GSource* idle = g_idle_source_new();
    g_source_set_callback(idle, work, data, nullptr);
    g_source_attach(idle, context_);
    g_source_unref(idle);
  }

  void serve() {
    g_main_context_push_thread_default(context_);
    watch(config_dir_, true);
    schedule();  // a first round at start: what changed while Orvane was not running
    g_main_loop_run(loop_);
    if (timer_) g_source_destroy(timer_);
    monitors_.clear();
    g_main_context_pop_thread_default(context_);
  }

  void schedule() {
    if (timer_) return;
    timer_ = g_timeout_source_new(kSettleMs);
    g_source_set_callback(
        timer_,
        +[](gpointer self) -> gboolean {
          auto* service = static_cast<GioSyncService*>(self);
          g_source_unref(service->timer_);
          service->timer_ = nullptr;
          service->round();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(timer_, context_);
  }

  void round() {
    try {
      RunOutcome outcome = runner_.run();
      for (const std::string& line : outcome.log_lines) hooks_.log(line);
      if (outcome.error && outcome.log_lines.empty()) hooks_.log(*outcome.error);
      if (outcome.rows_changed && hooks_.rows_changed) hooks_.rows_changed();
      rewatch(outcome.folder);
    } catch (const std::exception& error) {
      hooks_.log(std::string("sync: round failed: ") + error.what());
    } catch (...) {
      hooks_.log("sync: round failed");
    }
  }

  // The folder, its ops/ and blobs/ and each device's directory (a monitor
  // does not see into subdirectories); new device directories are added as
  // they appear.
  void rewatch(const std::optional<fs::path>& folder) {
    std::set<fs::path> wanted{config_dir_};
    if (folder) {
      wanted.insert(*folder);
      wanted.insert(*folder / "ops");
      wanted.insert(*folder / "blobs");
      for (const std::string& device : devices_in(*folder)) wanted.insert(device_dir(*folder, device));
    }
    std::erase_if(monitors_, [&](const Watched& watched) { return !wanted.contains(watched.path); });
    for (const fs::path& path : wanted) {
      const bool known = std::ranges::any_of(monitors_, [&](const Watched& w) { return w.path == path; });
      if (!known) watch(path, path == config_dir_);
    }
  }

  void watch(const fs::path& path, bool database_only) {
    std::error_code error;
    if (!fs::is_directory(path, error)) return;  // watched once it exists: its parent's monitor sees it made
    platform::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GFileMonitor* monitor = g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (!monitor) return;
    g_signal_connect(monitor, "changed",
                     database_only ? G_CALLBACK(on_database_dir_changed) : G_CALLBACK(on_folder_changed), this);
    monitors_.push_back(Watched{path, MonitorPtr(monitor)});
  }

  static void on_database_dir_changed(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent, gpointer self) {
    g_autofree char* name = g_file_get_basename(file);
    // Only the database; the key file, a spooled add and the like are not changes to sync.
    if (name && g_str_has_prefix(name, "orvane.db")) static_cast<GioSyncService*>(self)->schedule();
  }

  static void on_folder_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
    static_cast<GioSyncService*>(self)->schedule();
  }

  struct Watched {
    fs::path path;
    MonitorPtr monitor;
  };

  fs::path config_dir_;
  SyncServiceHooks hooks_;
  SyncRunner runner_;  // used on the service's thread only
  GMainContext* context_;
  GMainLoop* loop_;
  GSource* timer_ = nullptr;
  std::vector<Watched> monitors_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<SyncService>> start_sync_service(const fs::path& config_dir, SyncServiceHooks hooks) {
  return std::make_unique<GioSyncService>(config_dir, std::move(hooks));
}

}  // namespace orvane::sync
