#include "platform/linux/tray/linux_tray.h"

#include <glib.h>

#include <fmt/format.h>

#include "platform/linux/tray/sni_item.h"
#include "platform/linux/tray/xembed_icon.h"

namespace orvane::linux_tray {

Status LinuxTray::build(shell::TrayIconOptions options) {
  if (has(options.id)) return fail(fmt::format("a tray icon with id \"{}\" exists", options.id));

  auto sni = StatusNotifierItem::create(options);
  if (sni) {
    items_.emplace(options.id, std::move(*sni));
    return {};
  }
  g_debug("tray icon %s: no StatusNotifierItem (%s); trying an XEmbed tray icon", options.id.c_str(),
          sni.error().c_str());

  auto xembed = XEmbedTrayIcon::create(options);
  if (!xembed) {
    return fail(fmt::format("cannot create a tray icon: {}; {}", sni.error(), xembed.error()));
  }
  items_.emplace(options.id, std::move(*xembed));
  return {};
}

bool LinuxTray::remove(std::string_view id) {
  const auto found = items_.find(id);
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

bool LinuxTray::has(std::string_view id) const { return items_.contains(id); }

bool LinuxTray::update(std::string_view id, const shell::TrayIconAppearance& appearance) {
  const auto found = items_.find(id);
  if (found == items_.end()) return false;
  found->second->update(appearance);
  return true;
}

std::optional<TrayBackend> LinuxTray::backend(std::string_view id) const {
  const TrayItem* found = item(id);
  if (found == nullptr) return std::nullopt;
  return found->backend();
}

const TrayItem* LinuxTray::item(std::string_view id) const {
  const auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second.get();
}

}  // namespace orvane::linux_tray
