// The shell's tray icons on Linux, by id: a StatusNotifierItem where a
// StatusNotifierWatcher runs on the session bus, else an XEmbed tray icon.
// Events reach each icon's on_event on the main thread. Main thread only;
// GTK must be initialised first.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/tray/tray_item.h"
#include "shell/result.h"
#include "shell/tray.h"

namespace orvane::linux_tray {

class LinuxTray {
 public:
  LinuxTray() = default;
  LinuxTray(const LinuxTray&) = delete;
  LinuxTray& operator=(const LinuxTray&) = delete;

  // Fails when the id is taken or neither kind of icon can be made.
  Status build(shell::TrayIconOptions options);
  bool remove(std::string_view id);
  bool has(std::string_view id) const;
  // False for an unknown id.
  bool update(std::string_view id, const shell::TrayIconAppearance& appearance);

  // How an icon was realised; nothing for an unknown id.
  std::optional<TrayBackend> backend(std::string_view id) const;
  // The backend object itself, for diagnostics and tests.
  const TrayItem* item(std::string_view id) const;

 private:
  std::map<std::string, std::unique_ptr<TrayItem>, std::less<>> items_;
};

}  // namespace orvane::linux_tray
