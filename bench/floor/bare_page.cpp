// The least our design can cost: a WebKitGTK view in a hidden window, loading
// a one-line page. The footprint bench measures Orvane beside it.
//   bench_bare_page READY_FILE
// Writes READY_FILE once the page has loaded, then runs until killed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer ready_path) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (FILE* ready = std::fopen(static_cast<const char*>(ready_path), "w")) std::fclose(ready);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_bare_page READY_FILE\n", stderr);
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), argv[1]);
  gtk_widget_realize(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><p>floor</p>", "about:blank");
  gtk_main();
  return 0;
}
