/*
 * Shows a tray icon in an XEmbed system tray through GtkStatusIcon. create builds the status icon
 * from the picture, or from a themed icon name when the picture is unusable, and connects size and
 * button handlers with the item as user data; the destructor disconnects them. On each size change
 * draw_at draws the picture itself into the tray's GtkImage at device resolution. Presses and
 * releases become TrayIconEvents relayed to the main loop. A right button with menu entries
 * instead opens a GtkMenu built from the entries update stored, whose activations post choices
 * through a ChoiceRelay.
 */
#include "platform/linux/tray/xembed_icon.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "image/icon_fit.h"
#include "platform/linux/guarded_call.h"
#include "platform/linux/tray/gdk_screen_info.h"

// GtkStatusIcon is deprecated in GTK 3 in favour of StatusNotifierItem, which
// is what we use first; it is still the only way into an XEmbed tray.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace orvane::linux_tray {

namespace {

GdkPixbuf* pixbuf_from(const shell::RgbaImage& icon) {
  const size_t expected = static_cast<size_t>(icon.width) * icon.height * 4;
  // Null unless the buffer holds exactly width × height × 4 bytes (a 16×16 picture needs 1024), so
  // a short buffer is never read past its end.
  if (icon.width == 0 || icon.height == 0 || icon.pixels.size() != expected) return nullptr;
  GBytes* bytes = g_bytes_new(icon.pixels.data(), icon.pixels.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  // The pixbuf keeps its own reference to the bytes, so dropping ours here does not free them.
  g_bytes_unref(bytes);
  return pixbuf;
}

std::optional<shell::MouseButton> button_of(guint button) {
  switch (button) {
    case 1: return shell::MouseButton::Left;
    case 2: return shell::MouseButton::Middle;
    case 3: return shell::MouseButton::Right;
    // GDK buttons 1, 2 and 3 map to left, middle and right; any other button yields no event.
    default: return std::nullopt;  // back, forward and the like
  }
}

// The tray's window of `icon`: GtkStatusIcon keeps it private, but it is the
// toplevel whose X window the icon names.
GtkWidget* tray_window_of(GtkStatusIcon* icon) {
  const guint32 xid = gtk_status_icon_get_x11_window_id(icon);
  if (xid == 0) return nullptr;
  // The list belongs to the caller but its widgets do not, so only the list is freed.
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* at = toplevels; at != nullptr && found == nullptr; at = at->next) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(at->data));
    if (window != nullptr && GDK_IS_X11_WINDOW(window) && gdk_x11_window_get_xid(window) == xid) {
      found = GTK_WIDGET(at->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

// A cairo surface of the picture whose device scale makes one picture pixel
// one device pixel.
cairo_surface_t* surface_from(const shell::RgbaImage& picture, int scale) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(picture.width),
                                                        static_cast<int>(picture.height));
  // A failed allocation shows in the surface's status; returning null lets draw_at report that it
  // did not draw.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Flush before writing the pixel data directly and mark dirty afterwards, as cairo requires for
  // direct access.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
      const uint32_t a = p[3];
      // Premultiplies with rounding: red 255 at alpha 128 gives (255 × 128 + 127) / 255 = 128.
      const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      // Each pixel is written as one 32-bit word, so its bytes land in the host's native order,
      // which CAIRO_FORMAT_ARGB32 expects.
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);  // premultiplied, native order
    }
  }
  cairo_surface_mark_dirty(surface);
  // At scale 2, a 48-pixel surface covers 24 logical pixels, so GTK draws it without resampling.
  cairo_surface_set_device_scale(surface, scale, scale);
  return surface;
}

// Rounds to the nearest integer, halves away from zero: 10.5 at scale 1 gives 11.
int32_t physical(double logical, double scale) { return static_cast<int32_t>(std::lround(logical * scale)); }

}  // namespace

XEmbedTrayIcon::XEmbedTrayIcon(const shell::TrayIconOptions& options) : id_(options.id), relay_(options.on_event) {}

Result<std::unique_ptr<XEmbedTrayIcon>> XEmbedTrayIcon::create(const shell::TrayIconOptions& options) {
  // GtkStatusIcon needs a GDK display; without one, creation fails here.
  if (gdk_display_get_default() == nullptr) return fail("no display for an XEmbed tray icon");
  std::unique_ptr<XEmbedTrayIcon> item(new XEmbedTrayIcon(options));
  if (GdkPixbuf* pixbuf = pixbuf_from(options.icon)) {
    item->icon_.reset(gtk_status_icon_new_from_pixbuf(pixbuf));
    g_object_unref(pixbuf);
  } else {
    // A picture whose pixel count does not match its size falls back to this themed icon name.
    item->icon_.reset(gtk_status_icon_new_from_icon_name("edit-paste"));
  }
  // The original picture is kept, so each later size change can fit it afresh instead of scaling a
  // previous fit.
  item->picture_ = options.icon;
  GtkStatusIcon* icon = item->icon_.get();
  g_signal_connect(icon, "size-changed", G_CALLBACK(&XEmbedTrayIcon::on_size_changed), item.get());
  gtk_status_icon_set_name(icon, options.id.c_str());
  gtk_status_icon_set_title(icon, options.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(icon, options.tooltip.c_str());
  // A single handler serves both press and release; on_button tells them apart by the event type.
  g_signal_connect(icon, "button-press-event", G_CALLBACK(&XEmbedTrayIcon::on_button), item.get());
  g_signal_connect(icon, "button-release-event", G_CALLBACK(&XEmbedTrayIcon::on_button), item.get());
  gtk_status_icon_set_visible(icon, TRUE);
  return item;
}

XEmbedTrayIcon::~XEmbedTrayIcon() {
  // The menu goes first. Disconnecting by data then removes every handler that carries this item
  // before the icon is hidden.
  if (menu_) gtk_widget_destroy(menu_.get());
  if (!icon_) return;
  g_signal_handlers_disconnect_by_data(icon_.get(), this);
  gtk_status_icon_set_visible(icon_.get(), FALSE);
}

bool XEmbedTrayIcon::is_embedded() const { return gtk_status_icon_is_embedded(icon_.get()); }

std::optional<GdkRectangle> XEmbedTrayIcon::geometry() const {
  GdkRectangle area{};
  if (!gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr)) return std::nullopt;
  return area;
}

gboolean XEmbedTrayIcon::on_size_changed(GtkStatusIcon*, gint size, gpointer self) {
  // TRUE: the picture is drawn; GTK's own drawing would scale it in logical
  // pixels and round the size to a stock icon size, which at scale 2 in a
  // 28 px tray overflows the slot.
  return static_cast<XEmbedTrayIcon*>(self)->draw_at(size) ? TRUE : FALSE;
}

bool XEmbedTrayIcon::draw_at(int size) {
  GtkWidget* tray = tray_window_of(icon_.get());
  // The tray window is expected to be a GtkBin holding the GtkImage GtkStatusIcon draws into.
  // Anything else returns false, and GTK keeps drawing the icon itself.
  GtkWidget* image = tray != nullptr && GTK_IS_BIN(tray) ? gtk_bin_get_child(GTK_BIN(tray)) : nullptr;
  if (image == nullptr || !GTK_IS_IMAGE(image) || size <= 0) return false;
  // `size` is the tray's thickness, the slot's side; along the tray the icon
  // gets what it asks for. The image's own padding is inside the slot.
  GtkStyleContext* style = gtk_widget_get_style_context(image);
  GtkBorder padding{};
  gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
  // The larger of the horizontal and vertical padding is taken, so the picture fits whichever way
  // the tray runs: size 28 with padding 2+2 and 1+1 gives 24.
  const int logical = size - std::max(padding.left + padding.right, padding.top + padding.bottom);
  const int scale = std::max(1, gtk_widget_get_scale_factor(image));
  if (logical <= 0) return false;
  // A side in device pixels: 24 logical at scale 2 gives 48.
  const auto side = static_cast<uint32_t>(logical * scale);
  auto fitted = image::fit_icon(picture_, side);
  if (!fitted) return false;
  cairo_surface_t* surface = surface_from(*fitted, scale);
  if (surface == nullptr) return false;
  gtk_image_set_from_surface(GTK_IMAGE(image), surface);
  cairo_surface_destroy(surface);
  drawn_side_ = static_cast<int>(side);
  diagnostics::debug_log(fmt::format("xembed_tray_icon drawn size={} scale={} side={}", size, scale, side));
  return true;
}

void XEmbedTrayIcon::update(const shell::TrayIconAppearance& appearance) {
  picture_ = appearance.icon;
  // Drawing at the current size comes first. If that fails, a well-formed picture goes to GTK as a
  // pixbuf, and a malformed one leaves the previous picture shown.
  if (!draw_at(gtk_status_icon_get_size(icon_.get()))) {
    if (GdkPixbuf* pixbuf = pixbuf_from(appearance.icon)) {
      gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf);
      g_object_unref(pixbuf);
    }
  }
  gtk_status_icon_set_title(icon_.get(), appearance.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(icon_.get(), appearance.tooltip.c_str());
  // Entries are only stored here; the menu is built when it next pops up. Replacing the relay
  // drops the old handler, so choices the old relay already posted are never delivered.
  menu_items_ = appearance.menu;
  choices_ = ChoiceRelay(appearance.on_menu_choice);
}

bool XEmbedTrayIcon::popup_menu(GdkEventButton* event) {
  if (menu_items_.empty()) return false;
  if (menu_) gtk_widget_destroy(menu_.get());
  // Made afresh each time from the current entries, so the check marks are
  // those of the moment.
  GtkWidget* menu = gtk_menu_new();
  // Sinking the floating menu gives menu_ its own reference, so the widget lives until it is
  // destroyed here or in the destructor.
  menu_.reset(GTK_WIDGET(g_object_ref_sink(menu)));
  for (const shell::TrayMenuItem& entry : menu_items_) {
    GtkWidget* widget = nullptr;
    switch (entry.kind) {
      case shell::TrayMenuItem::Kind::Separator: widget = gtk_separator_menu_item_new(); break;
      case shell::TrayMenuItem::Kind::Check:
        widget = gtk_check_menu_item_new_with_label(entry.label.c_str());
        // Before the handler is connected: setting the state activates.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), entry.checked);
        break;
      case shell::TrayMenuItem::Kind::Action: widget = gtk_menu_item_new_with_label(entry.label.c_str()); break;
    }
    if (entry.kind != shell::TrayMenuItem::Kind::Separator) {
      // Each entry widget carries its id, freed together with the widget, so the activate handler
      // only needs the item as user data.
      g_object_set_data_full(G_OBJECT(widget), "orvane-item", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* widget, gpointer self) {
                         auto* item = static_cast<XEmbedTrayIcon*>(self);
                         const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "orvane-item"));
                         try {
                           // choice_at_pointer reads the pointer when the entry is activated, not
                           // when the menu opened.
                           item->choices_.post(choice_at_pointer(item->id_, id));
                         } catch (...) {
                           // Out of memory: the choice is lost.
                         }
                       }),
                       this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  // Positions the menu at the pointer of the press that opened it.
  gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent*>(event));
  return true;
}

gboolean XEmbedTrayIcon::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* item = static_cast<XEmbedTrayIcon*>(self);
  const auto button = button_of(event->button);
  // Returning FALSE leaves buttons other than left, middle and right to GTK.
  if (!button) return FALSE;

  // A right button with a menu opens it on the press, as menus do; its
  // release then belongs to the menu, not to the icon.
  if (*button == shell::MouseButton::Right && !item->menu_items_.empty()) {
    // Only a single press opens the menu; the release and double presses of the right button are
    // swallowed.
    if (event->type == GDK_BUTTON_PRESS) item->popup_menu(event);
    return TRUE;
  }

  shell::TrayIconEvent out;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      out.kind = shell::TrayIconEvent::Kind::Click;
      out.button_state = shell::MouseButtonState::Down;
      break;
    // GDK sends the second press of a quick pair as a normal press too, so a double click also
    // yields two Click downs.
    case GDK_2BUTTON_PRESS:
      out.kind = shell::TrayIconEvent::Kind::DoubleClick;
      out.button_state = shell::MouseButtonState::Down;
      break;
    case GDK_BUTTON_RELEASE:
      out.kind = shell::TrayIconEvent::Kind::Click;
      out.button_state = shell::MouseButtonState::Up;
      break;
    default: return FALSE;
  }
  // Root coordinates are logical; multiplying by the window's scale gives physical pixels, so
  // x_root 100 at scale 2 becomes 200.
  const double scale = event->window != nullptr ? gdk_window_get_scale_factor(event->window) : gdk_scale();
  out.id = item->id_;
  out.button = *button;
  out.position = {event->x_root * scale, event->y_root * scale};
  // With the icon's geometry, the rectangle is the icon itself. Without it, one is derived from
  // the point, as for StatusNotifierItem hosts.
  if (const auto area = item->geometry()) {
    out.rect = {shell::PhysicalPosition{physical(area->x, scale), physical(area->y, scale)},
                shell::PhysicalSize{static_cast<uint32_t>(physical(area->width, scale)),
                                    static_cast<uint32_t>(physical(area->height, scale))}};
  } else {
    out.rect = click_at_point(item->id_, *button, out.position.x, out.position.y).rect;
  }
  // Out of memory here loses the click.
  platform::run_guarded([&] { item->relay_.post(std::move(out)); }, "tray click");
  // TRUE stops GTK's own handling of the button event.
  return TRUE;
}

}  // namespace orvane::linux_tray

G_GNUC_END_IGNORE_DEPRECATIONS
