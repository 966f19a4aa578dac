// A tray icon in an XEmbed system tray (GtkStatusIcon), for desktops that
// run no StatusNotifierWatcher. Unlike a StatusNotifierItem it reports the
// button, the pointer and the icon's own rectangle.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gobject_ptr.h"
#include "platform/linux/tray/tray_item.h"
#include "shell/result.h"

namespace orvane::linux_tray {

class XEmbedTrayIcon final : public TrayItem {
 public:
  // Main thread only, GTK initialised. The icon appears once a tray embeds it.
  static Result<std::unique_ptr<XEmbedTrayIcon>> create(const shell::TrayIconOptions& options);

  ~XEmbedTrayIcon() override;
  XEmbedTrayIcon(const XEmbedTrayIcon&) = delete;
  XEmbedTrayIcon& operator=(const XEmbedTrayIcon&) = delete;

  TrayBackend backend() const override { return TrayBackend::XEmbed; }
  void update(const shell::TrayIconAppearance& appearance) override;

  // Whether a tray has embedded the icon.
  bool is_embedded() const;
  // The icon's rectangle in logical pixels, once embedded.
  std::optional<GdkRectangle> geometry() const;

 private:
  explicit XEmbedTrayIcon(const shell::TrayIconOptions& options);
  static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  // Pops the menu up at the pointer; false when there is none.
  bool popup_menu(GdkEventButton* event);

  std::string id_;
  EventRelay relay_;
  platform::GObjectPtr<GtkStatusIcon> icon_;
  std::vector<shell::TrayMenuItem> menu_items_;
  ChoiceRelay choices_;
  platform::GObjectPtr<GtkWidget> menu_;  // the one popped up last
};

}  // namespace orvane::linux_tray
