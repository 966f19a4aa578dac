/*
 * Answers the X id behind a GTK window, or 0 when it is unrealised or not on X11.
 */
#include "platform/linux/x11_window_id.h"

#include <gdk/gdkx.h>

namespace orvane::platform {

unsigned long x11_window_id(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return 0;
  return gdk_x11_window_get_xid(gdk);
}

}  // namespace orvane::platform
