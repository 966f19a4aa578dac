#include "platform/linux/clipboard/x_error_handlers.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace orvane::x11_clipboard {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<Display*> displays;
  XErrorHandler previous_error = nullptr;
  XIOErrorHandler previous_io = nullptr;
};

Registry& registry() {
  // Never destroyed: handlers may still run while the process exits.
  static auto* instance = new Registry;
  return *instance;
}

thread_local int last_error = 0;
// Guards against a handler installed after ours that chains back to us.
thread_local bool in_previous_handler = false;

bool is_ours(Display* display) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return std::find(r.displays.begin(), r.displays.end(), display) != r.displays.end();
}

int on_error(Display* display, XErrorEvent* event) {
  if (is_ours(display)) {
    last_error = event->error_code;
    return 0;
  }
  XErrorHandler previous = nullptr;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    previous = r.previous_error;
  }
  if (!previous || in_previous_handler) return 0;
  in_previous_handler = true;
  const int result = previous(display, event);
  in_previous_handler = false;
  return result;
}

int on_io_error(Display* display) {
  // For our displays the per-display exit handler marks the connection broken.
  if (is_ours(display)) return 0;
  XIOErrorHandler previous = nullptr;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    previous = r.previous_io;
  }
  if (!previous || in_previous_handler) return 0;
  in_previous_handler = true;
  const int result = previous(display);
  in_previous_handler = false;
  return result;
}

#ifdef ORVANE_HAVE_IO_ERROR_EXIT_HANDLER
void on_io_error_exit(Display*, void* user_data) { static_cast<std::atomic<bool>*>(user_data)->store(true); }
#endif

// Installed again for every new connection, so that a toolkit which replaced
// our handlers since then is chained behind them once more.
// Xlib takes its own lock inside these setters, so ours is not held then.
void install_process_handlers(Registry& r) {
  const XErrorHandler old_error = XSetErrorHandler(on_error);
  const XIOErrorHandler old_io = XSetIOErrorHandler(on_io_error);
  std::lock_guard lock(r.mutex);
  if (old_error != on_error) r.previous_error = old_error;
  if (old_io != on_io_error) r.previous_io = old_io;
}

}  // namespace

void adopt_display(Display* display, std::atomic<bool>* broken) {
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    r.displays.push_back(display);
  }
  install_process_handlers(r);
#ifdef ORVANE_HAVE_IO_ERROR_EXIT_HANDLER
  XSetIOErrorExitHandler(display, on_io_error_exit, broken);
#else
  (void)broken;
#endif
}

void forget_display(Display* display) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase(r.displays, display);
}

int take_last_x_error() { return std::exchange(last_error, 0); }

}  // namespace orvane::x11_clipboard
