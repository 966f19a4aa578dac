/*
 * Manages the XDG autostart entry. It finds where the entry belongs and which program it should
 * start, preferring the `orvane` launcher. It then renders the entry's text and writes it through
 * a ".partial" file renamed over the entry, or removes the entry when start at login is off.
 */
#include "desktop/autostart.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "desktop/exec_line.h"

namespace orvane::desktop {

std::filesystem::path autostart_entry_path() {
  std::filesystem::path config;
  // A relative or empty XDG_CONFIG_HOME is ignored. With XDG_CONFIG_HOME="cfg" and HOME="/home/u",
  // the result is /home/u/.config/autostart/app.orvane.Orvane.desktop.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    config = std::filesystem::path(home) / ".config";
  } else {
    // With neither variable usable, the entry goes under a per-user directory in /tmp named after
    // the uid.
    config = std::filesystem::path("/tmp") / fmt::format("orvane-{}", ::getuid()) / ".config";
  }
  return config / "autostart" / kDesktopEntryName;
}

Result<std::filesystem::path> running_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail("cannot find the running program: " + error.message());
  // The application runs as orvane-panel, started by the `orvane` launcher
  // beside it (a build) or in the prefix's bin (an install): the entry
  // starts the launcher, the name users know.
  if (path.filename() == "orvane-panel") {
    // The candidates, in order, are a sibling "orvane" and then <prefix>/bin/orvane. For
    // /usr/lib/orvane/orvane-panel these are /usr/lib/orvane/orvane and /usr/bin/orvane. If
    // neither exists, the panel's own path is used.
    for (const auto& launcher :
         {path.parent_path() / "orvane", path.parent_path().parent_path().parent_path() / "bin" / "orvane"}) {
      if (std::filesystem::exists(launcher, error)) return launcher;
    }
  }
  return path;
}

// Only the Exec value depends on the program; every other key is fixed.
std::string autostart_entry_text(const std::filesystem::path& executable) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Orvane\n"
      "Comment=Clipboard history in the tray\n"
      "Exec={}\n"
      "Icon=app.orvane.Orvane\n"
      "Terminal=false\n"
      "Categories=Utility;\n"
      "X-GNOME-Autostart-enabled=true\n",
      desktop_exec_value(executable));
}

Status make_autostart_agree(bool enabled, const std::filesystem::path& entry, const std::filesystem::path& executable) {
  std::error_code error;
  if (!enabled) {
    // A missing entry makes remove return false without setting `error`, so it succeeds.
    std::filesystem::remove(entry, error);
    if (error) return fail(fmt::format("cannot remove {}: {}", entry.string(), error.message()));
    return {};
  }
  std::filesystem::create_directories(entry.parent_path(), error);
  if (error) return fail(fmt::format("cannot create {}: {}", entry.parent_path().string(), error.message()));

  // Written beside the entry and renamed over it, so a session never finds a
  // half-written one.
  const std::filesystem::path partial = entry.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << autostart_entry_text(executable);
    out.close();
    // Checking after close also catches failures to open, write or flush.
    if (!out) {
      std::filesystem::remove(partial, error);
      return fail(fmt::format("cannot write {}", partial.string()));
    }
  }
  // The rename replaces any existing entry. If it fails, the partial file is removed, and that
  // removal's own error is ignored so the rename's error is the one reported.
  std::filesystem::rename(partial, entry, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return fail(fmt::format("cannot write {}: {}", entry.string(), error.message()));
  }
  return {};
}

}  // namespace orvane::desktop
