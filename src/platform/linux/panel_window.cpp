#include "platform/linux/panel_window.h"

#include <algorithm>
#include <cmath>

#include "base/rebuildable_caches.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/x11_window_shape.h"

namespace orvane::platform {
namespace {

shell::Monitor describe_monitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  GdkRectangle workarea;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &workarea);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* model = gdk_monitor_get_model(monitor);
  // GDK reports logical pixels. Sizes become physical; origins stay desktop
  // coordinates, which is what the placement expects of them.
  shell::Monitor m;
  m.name = model ? model : "";
  m.size = {static_cast<uint32_t>(geometry.width * scale), static_cast<uint32_t>(geometry.height * scale)};
  m.position = {geometry.x, geometry.y};
  m.work_area.position = {workarea.x, workarea.y};
  m.work_area.size = {static_cast<uint32_t>(workarea.width * scale), static_cast<uint32_t>(workarea.height * scale)};
  m.scale_factor = scale;
  return m;
}

}  // namespace

PanelWindow::PanelWindow(std::string label, GtkWindow* window) : label_(std::move(label)), window_(window) {}

Status PanelWindow::show() {
  return call_on_main([this]() -> Status {
    if (!placed_) place_under_pointer();
    gtk_widget_show(GTK_WIDGET(window_));
    return {};
  });
}

Status PanelWindow::hide() {
  return call_on_main([this]() -> Status {
    gtk_widget_hide(GTK_WIDGET(window_));
    // What the shown panel used is given back once the hide is done: the
    // panel may then stay hidden for hours.
    g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer) -> gboolean {
          base::release_caches_and_freed_memory();
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
    return {};
  });
}

Status PanelWindow::set_focus() {
  return call_on_main([this]() -> Status {
    gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) gdk_window_focus(gdk, GDK_CURRENT_TIME);
    return {};
  });
}

Status PanelWindow::set_position(shell::LogicalPosition position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return fail("position is not a finite number");
  return call_on_main([this, position]() -> Status {
    gtk_window_move(window_, static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)));
    placed_ = true;
    return {};
  });
}

Status PanelWindow::set_size(shell::LogicalSize size) {
  if (!(size.width >= 1 && size.height >= 1 && size.width < 100000 && size.height < 100000)) {
    return fail("size out of range");
  }
  return call_on_main([this, size]() -> Status {
    const int width = static_cast<int>(std::lround(size.width));
    const int height = static_cast<int>(std::lround(size.height));
    // The user may not resize the panel, so its size is pinned by request.
    gtk_widget_set_size_request(GTK_WIDGET(window_), width, height);
    gtk_window_resize(window_, width, height);
    return {};
  });
}

Result<std::vector<shell::Monitor>> PanelWindow::available_monitors() {
  return call_on_main([this]() -> Result<std::vector<shell::Monitor>> {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    std::vector<shell::Monitor> monitors;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      monitors.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  });
}

Result<std::optional<shell::Monitor>> PanelWindow::current_monitor() {
  return call_on_main([this]() -> Result<std::optional<shell::Monitor>> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return std::optional<shell::Monitor>();
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
    if (!monitor) return std::optional<shell::Monitor>();
    return std::optional<shell::Monitor>(describe_monitor(monitor));
  });
}

Result<shell::Frame> PanelWindow::frame() {
  return call_on_main([this]() -> Result<shell::Frame> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(window_))) return fail("the window is not on screen");
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    return shell::Frame{static_cast<double>(x), static_cast<double>(y), static_cast<double>(gdk_window_get_width(gdk)),
                        static_cast<double>(gdk_window_get_height(gdk))};
  });
}

// A panel shown before it was ever placed (from `orvane --toggle`) opens
// under the pointer on the pointer's monitor rather than at a corner.
void PanelWindow::place_under_pointer() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int px = 0;
  int py = 0;
  gdk_device_get_position(pointer, nullptr, &px, &py);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, px, py);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  const int x = std::clamp(px - width / 2, area.x, std::max(area.x, area.x + area.width - width));
  const int y = std::clamp(py, area.y, std::max(area.y, area.y + area.height - height));
  gtk_window_move(window_, x, y);
  placed_ = true;
}

Status PanelWindow::set_shape(const std::vector<shell::LogicalRect>& rects) {
  std::vector<ShapeRect> whole;
  whole.reserve(rects.size());
  for (const shell::LogicalRect& rect : rects) {
    whole.push_back({static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                     static_cast<int>(rect.height)});
  }
  return call_on_main([this, &whole]() -> Status {
    // Both shapes: what shows (so nothing outside paints, with or without a
    // compositor) and what takes input (so presses outside reach the window
    // beneath). The server keeps them while the window is unmapped.
    if (std::string error = set_x11_window_shape(window_, whole); !error.empty()) return fail(error);
    return {};
  });
}

}  // namespace orvane::platform
