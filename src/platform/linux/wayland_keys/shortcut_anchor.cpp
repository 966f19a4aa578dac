/*
 * Finds the point the panel opens under: the X pointer position while XWayland reports it over an
 * X window, otherwise the top centre of the primary monitor's work area (or the first monitor's),
 * converted to physical pixels.
 */
#include "platform/linux/wayland_keys/shortcut_anchor.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <optional>

#include "diagnostics/debug_log.h"
#include "platform/linux/tray/gdk_screen_info.h"

namespace orvane::wayland_keys {
namespace {

// The pointer, when XWayland knows it (it is over one of the X windows).
std::optional<std::pair<double, double>> known_pointer() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window root_return = 0;
  Window child = 0;
  int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  unsigned int mask = 0;
  // XQueryPointer returns false when the pointer is on a different screen from the root window
  // queried.
  if (!XQueryPointer(x, DefaultRootWindow(x), &root_return, &child, &root_x, &root_y, &window_x, &window_y, &mask)) {
    return std::nullopt;
  }
  if (child == 0) return std::nullopt;  // over no X window: over a Wayland one, or nothing we know of
  return std::pair<double, double>{root_x, root_y};
}

}  // namespace

std::pair<double, double> shortcut_anchor() {
  if (auto pointer = known_pointer()) return *pointer;
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (monitor == nullptr && display && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  // With no display or no monitor at all the anchor falls back to the origin.
  if (monitor == nullptr) return {0, 0};
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  const double scale = linux_tray::gdk_scale();
  diagnostics::debug_log("wayland keys: pointer not known; the panel opens at the top of the primary monitor");
  // The work area is in GDK's logical units, hence the multiply: x 0, width 1920, y 32 at scale 2
  // gives (1920, 64).
  return {(work.x + work.width / 2.0) * scale, work.y * scale};
}

}  // namespace orvane::wayland_keys
