// Everything the application registers with the platform shell before its
// event loop runs, and the entry into that loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/command.h"
#include "shell/config.h"
#include "shell/window_event.h"

namespace orvane::shell {

// A facility the page reaches as "plugin:<name>|<command>". Handlers run on
// the command worker pool and may block.
struct Plugin {
  std::string name;
  // Null for a facility the page is allowed to name but that we do not
  // provide; its commands answer that they are not available.
  std::function<Result<Json>(std::string_view command, const Json& args)> handle;
};

struct ShellSetup {
  AppConfig config;
  std::vector<Plugin> plugins;  // in installation order
  CommandDispatcher dispatcher;
  std::function<Status(const AppHandle&)> setup;
  std::function<void(App&, Window&, const WindowEvent&)> on_window_event;
  // Whether the page may call this shell command ("plugin:sql|load").
  std::function<bool(std::string_view)> is_permitted;
  // Another `orvane --toggle` asked this instance to show or hide the panel.
  std::function<void(const AppHandle&)> on_toggle_request;
  // `orvane copy` asked this instance to put an entry on the clipboard:
  // "text" or "image" (base64 of a PNG). Runs on the worker pool.
  std::function<Status(const std::string& content_type, const std::string& content)> copy_entry;
  // `orvane pause` / `orvane resume`. Runs on the worker pool.
  std::function<Status(const AppHandle&, bool paused)> set_capture_paused;
  // A fault the shell noticed and recovered from (stderr and the log).
  std::function<void(std::string_view)> report;
};

// Sent to the page when the history changed behind its back (the command
// line wrote to the database): it lists the history again.
inline constexpr std::string_view kHistoryChangedEvent = "history-changed";

struct ShellOptions {
  bool automation = false;  // let WebDriver drive the page
  bool toggle = false;      // ask the running instance to toggle the panel
};

// Runs the application until it is asked to exit; answers the exit status.
int run_shell(ShellSetup setup, const ShellOptions& options);

}  // namespace orvane::shell
