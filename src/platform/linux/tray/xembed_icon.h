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
  // The side, in device pixels, of the picture drawn last into the tray; 0
  // before the tray has given the icon a size.
  int drawn_side() const { return drawn_side_; }

 private:
  explicit XEmbedTrayIcon(const shell::TrayIconOptions& options);
  static gboolean on_size_changed(GtkStatusIcon* icon, gint size, gpointer self);
  // Draws the picture into the tray's slot of `size` logical pixels at the
  // tray's scale factor, one picture pixel per device pixel. False when the
  // icon's window is not there yet (GTK then draws it its own way).
  bool draw_at(int size);
  static gboolean on_button(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  // Pops the menu up at the pointer; false when there is none.
  bool popup_menu(GdkEventButton* event);

  std::string id_;
  EventRelay relay_;
  platform::GObjectPtr<GtkStatusIcon> icon_;
  shell::RgbaImage picture_;
  int drawn_side_ = 0;
  std::vector<shell::TrayMenuItem> menu_items_;
  ChoiceRelay choices_;
  platform::GObjectPtr<GtkWidget> menu_;  // the one popped up last
};

}  // namespace orvane::linux_tray
