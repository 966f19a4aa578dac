/*
 * Parses the command line, builds the shell setup and hands it to the platform shell. assemble
 * creates the shared pieces (the shortcut registration, the ProcessState, the sync holder and the
 * keep state) and captures them in the dispatcher, the setup step and the callbacks, so they live
 * as long as the shell keeps those. run builds that setup on a pthread with an 8 MiB stack and
 * joins it. It answers 101 when the thread cannot start or no setup came back, and otherwise the
 * shell's own status.
 */
#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/app_config.h"
#include "app/command_dispatcher.h"
#include "app/desktop_commands.h"
#include "app/facilities.h"
#include "app/file_commands.h"
#include "app/global_shortcut.h"
#include "app/keep_commands.h"
#include "app/permissions.h"
#include "app/process_state.h"
#include "app/setup_step.h"
#include "app/sync_commands.h"
#include "app/syncthing_commands.h"
#include "app/window_events.h"
#include "cli/usage.h"
#include "commands/copy.h"
#include "desktop/desktop_settings.h"
#include "diagnostics/debug_log.h"
#include "panel/panel.h"
#include "shell/shell.h"
#include "sql/config_dir.h"

namespace orvane::app {
namespace {

struct Parsed {
  shell::ShellOptions options;
  std::optional<int> exit_now;
};

// Arguments are read left to right, and the first one that sets exit_now stops the scan. For
// example, "--toggle --version" prints the version and exits 0, while "--bogus --version" exits 2
// without printing the version.
Parsed parse_arguments(int argc, char** argv) {
  Parsed parsed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      fmt::print("{} {}\n", kProductName, kVersion);
      parsed.exit_now = 0;
    } else if (arg == "--help" || arg == "-h") {
      fmt::print("{}", cli::kUsage);
      parsed.exit_now = 0;
    } else if (arg == "--toggle") {
      parsed.options.toggle = true;
    } else if (arg == "--automation") {
      parsed.options.automation = true;
    } else {
      fmt::print(stderr, "orvane: unknown command or option '{}'\nTry 'orvane --help'.\n", arg);
      parsed.exit_now = 2;
    }
    if (parsed.exit_now) break;
  }
  return parsed;
}

// Replaces the installed facility that has the given name and keeps the list's order. If no name
// matches, the list is unchanged and the given plugin is not added.
std::vector<shell::Plugin> facilities_with(const shell::Plugin& provided) {
  auto plugins = install_facilities();
  for (auto& plugin : plugins) {
    if (plugin.name == provided.name) plugin = provided;
  }
  return plugins;
}

shell::ShellSetup assemble() {
  auto shortcut = make_shortcut_registration();
  // Lives as long as the handlers below, which the shell keeps to the end.
  auto state = std::make_shared<ProcessState>();
  auto sync = std::make_shared<SyncHolder>();
  auto keep = make_keep_state(state->capture());
  return {
      .config = make_app_config(),
      .plugins = facilities_with(global_shortcut_plugin(shortcut)),
      .dispatcher =
          [bodies = default_command_bodies(state->capture()),
           desktop_bodies = default_desktop_command_bodies(state->desktop()),
           syncthing_bodies = default_syncthing_command_bodies(), sync, keep](shell::Invocation& invocation) {
            // The dispatchers are tried in this order, and || stops at the first that recognises
            // the command. If none does, the answer is false.
            return dispatch_command(invocation, bodies) || dispatch_desktop_command(invocation, desktop_bodies) ||
                   dispatch_file_command(invocation) || dispatch_sync_command(invocation, sync) ||
                   dispatch_keep_command(invocation, keep) || dispatch_syncthing_command(invocation, syncthing_bodies);
          },
      .setup = [shortcut, state, sync, keep](const shell::AppHandle& app) -> Status {
        // The keep settings are restored before setup starts the clipboard monitor, so the ignored
        // list and the selected-text flag hold from its first poll. A setup failure returns before
        // the shortcut and sync are started.
        start_keeping(app, *keep);
        if (auto ok = setup(app, *state); !ok) return ok;
        start_desktop_keys(app, *shortcut);
        sync->start(app);
        return {};
      },
      .on_window_event = on_window_event,
      .is_permitted = is_permitted,
      .on_toggle_request = [](const shell::AppHandle& app) { panel::toggle_main_window(app); },
      .copy_entry = [flags = state->capture()](const std::string& content_type, const std::string& content) -> Status {
        // Images pass zeros for the two numeric arguments, files pass an empty OfferedFormats, and
        // every other content type uses the default overload.
        if (content_type == "image") return commands::copy_image_to_clipboard(flags, content, 0, 0);
        if (content_type == "files")
          return commands::copy_to_clipboard(flags, content, content_type, commands::OfferedFormats{});
        return commands::copy_to_clipboard(flags, content, content_type);
      },
      .set_capture_paused =
          [desktop_state = state->desktop()](const shell::AppHandle& app, bool paused) {
            return desktop::set_capture_paused(app, desktop_state, desktop::process_desktop_paths(), paused);
          },
      .report =
          [](std::string_view message) {
            fmt::print(stderr, "orvane: {}\n", message);
            diagnostics::debug_log(message);
          },
  };
}

// The configuration is assembled on a thread with a generous stack of its
// own, as the embedded page tables are large; any failure there is reported
// and ends the process with status 101.
struct Assembly {
  std::optional<shell::ShellSetup> setup;
  std::string error;
};

void* assemble_on_thread(void* data) {
  auto* assembly = static_cast<Assembly*>(data);
  try {
    // Exceptions are caught here because one escaping a thread's start routine would end the
    // process. Both catches leave setup empty, which run treats as failure and prints with the
    // stored error.
    assembly->setup = assemble();
  } catch (const std::exception& e) {
    assembly->error = e.what();
  } catch (...) {
    assembly->error = "unknown error";
  }
  return nullptr;
}

}  // namespace

int run(int argc, char** argv) {
  Parsed parsed = parse_arguments(argc, argv);
  if (parsed.exit_now) return *parsed.exit_now;

  Assembly assembly;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 8 * 1024 * 1024 bytes is the 8 MiB stack for the assembly thread.
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, assemble_on_thread, &assembly);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    fmt::print(stderr, "orvane: failed to start the context thread (error {})\n", started);
    return 101;
  }
  // Joining before assembly is read ensures the thread has finished writing it; assembly lives on
  // this stack frame.
  pthread_join(thread, nullptr);
  if (!assembly.setup) {
    fmt::print(stderr, "orvane: error while creating the application context: {}\n", assembly.error);
    return 101;
  }
  return shell::run_shell(std::move(*assembly.setup), parsed.options);
}

}  // namespace orvane::app
