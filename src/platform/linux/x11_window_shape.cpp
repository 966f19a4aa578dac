#include "platform/linux/x11_window_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <climits>

namespace orvane::platform {
namespace {

short to_short(long value) { return static_cast<short>(std::clamp<long>(value, SHRT_MIN, SHRT_MAX)); }
unsigned short to_ushort(long value) { return static_cast<unsigned short>(std::clamp<long>(value, 0, USHRT_MAX)); }

}  // namespace

std::string set_x11_window_shape(GtkWindow* window, const std::vector<ShapeRect>& rects) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return "the window is not realised";
  if (!GDK_IS_X11_WINDOW(gdk_window)) return "the window is not on X11";
  GdkDisplay* gdk_display = gdk_window_get_display(gdk_window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  int event_base = 0;
  int error_base = 0;
  if (!XShapeQueryExtension(display, &event_base, &error_base)) return "the X server has no Shape extension";

  const long scale = gdk_window_get_scale_factor(gdk_window);
  std::vector<XRectangle> device;
  device.reserve(rects.size());
  for (const ShapeRect& rect : rects) {
    device.push_back({to_short(rect.x * scale), to_short(rect.y * scale), to_ushort(rect.width * scale),
                      to_ushort(rect.height * scale)});
  }
  // GDK does not carry a bounding shape of its toplevel to the server on
  // every stack (the input shape arrived, the bounding one did not), so both
  // go to the server directly; GDK never changes a shape it did not set.
  const Window xid = GDK_WINDOW_XID(gdk_window);
  gdk_x11_display_error_trap_push(gdk_display);
  for (const int kind : {ShapeBounding, ShapeInput}) {
    XShapeCombineRectangles(display, xid, kind, 0, 0, device.data(), static_cast<int>(device.size()), ShapeSet,
                            Unsorted);
  }
  if (const int error = gdk_x11_display_error_trap_pop(gdk_display); error != 0) {
    return "the X server refused the shape (error " + std::to_string(error) + ")";
  }
  return {};
}

}  // namespace orvane::platform
