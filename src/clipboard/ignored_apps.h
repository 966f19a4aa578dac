// The application a copy came from, and the user's list of applications
// whose copies are never read ("Never keep copies from").
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace orvane::clipboard {

// Who owns the clipboard, as far as the desktop tells: on X11 the owner's
// window class, or its process's name; nothing on Wayland.
struct OwnerApp {
  // Shown beside the entry and offered to "Ignore this application": the
  // window class (e.g. "KeePassXC"), else the process's name.
  std::string name;
  // Other names it goes by (the window's instance name, the process name),
  // so a list entry written either way matches.
  std::vector<std::string> aliases;
  // Its process, where the desktop says (0: not known): tells our own
  // windows from others'.
  long pid = 0;
};

// Whether `app` is one of `listed`, letter case of ASCII ignored; blank
// list entries match nothing.
bool is_listed(const OwnerApp& app, std::span<const std::string> listed);

// The list in force, read by the monitor at every change and replaced when
// the user edits it. Safe from any thread.
class IgnoredApps {
 public:
  void replace(std::vector<std::string> names);
  bool ignores(const OwnerApp& app) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

// The stored setting (a JSON array of names) read back; anything else, or
// entries that are not texts, is an error.
Result<std::vector<std::string>> parse_ignored_apps(std::string_view stored);
std::string ignored_apps_text(std::span<const std::string> names);

}  // namespace orvane::clipboard
