#include "platform/linux/main_thread.h"

#include <glib.h>

#include <exception>
#include <thread>

namespace orvane::platform {
namespace {

std::thread::id g_main_thread;

gboolean run_once(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  try {
    (*work)();
  } catch (const std::exception& e) {
    g_warning("orvane: main-thread task failed: %s", e.what());
  } catch (...) {
    g_warning("orvane: main-thread task failed");
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void remember_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  // Default-priority idle sources run in the order they were added, so work
  // posted from one thread keeps its order.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace orvane::platform
