#include "platform/linux/main_thread.h"

#include <glib.h>

#include <thread>

#include "platform/linux/guarded_call.h"

namespace orvane::platform {
namespace {

std::thread::id g_main_thread;

using Work = std::function<void()>;

gboolean run_once(gpointer data) {
  run_guarded(*static_cast<Work*>(data), "main-thread task");
  return G_SOURCE_REMOVE;
}

// Also frees work whose source is destroyed without running (the loop ended).
void free_work(gpointer data) { delete static_cast<Work*>(data); }

}  // namespace

void remember_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  // Default-priority idle sources run in the order they were added, so work
  // posted from one thread keeps its order.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Work(std::move(work)), free_work);
}

}  // namespace orvane::platform
