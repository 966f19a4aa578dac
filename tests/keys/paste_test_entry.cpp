// A GTK window holding one text entry, for the paste tests and benchmarks: a
// real GTK client that pastes the way GTK applications do. It reports on
// stdout, one line each:
//   ready 0x<window id>
//   text <milliseconds since the epoch> <the entry's whole text>   on each change
// It runs until it is killed.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void on_changed(GtkEditable* editable, gpointer) {
  std::printf("text %lld %s\n", now_ms(), gtk_entry_get_text(GTK_ENTRY(editable)));
  std::fflush(stdout);
}

gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer entry) {
  gtk_widget_grab_focus(GTK_WIDGET(entry));
  std::printf("ready 0x%lx\n", GDK_WINDOW_XID(gtk_widget_get_window(window)));
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  g_set_prgname("orvane-gtk-entry");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Orvane paste test entry");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 60);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), entry);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
