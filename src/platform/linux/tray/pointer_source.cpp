#include "platform/linux/tray/pointer_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/linux/guarded_call.h"

namespace orvane::linux_tray {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// One press or motion as the watcher thread saw it, in root-window pixels.
struct RawPointerEvent {
  shell::PointerEvent::Kind kind = shell::PointerEvent::Kind::Motion;
  int x = 0;
  int y = 0;
  uint32_t top_level = 0;  // root's child under the pointer; 0: the root itself
  uint32_t client = 0;     // the client window inside it; 0: none found
};

bool is_scroll_button(uint32_t button) { return button >= 4 && button <= 7; }

}  // namespace

struct PointerSource::Connection {
  ~Connection() {
    if (xcb != nullptr) xcb_disconnect(xcb);
  }
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
  uint8_t xi_opcode = 0;
  xcb_atom_t wm_state = 0;
};

struct PointerSource::Shared {
  // Written by the watcher thread, drained by the main loop.
  std::mutex mutex;
  std::deque<RawPointerEvent> queue;
  bool dispatch_scheduled = false;

  std::atomic<bool> stopped{false};
  std::atomic<bool> running{true};

  // Set before the thread starts and never changed; the thread reads only
  // `context`, the predicate and the scale run on the main loop.
  PointerSourceOptions options;
  // Main loop only.
  std::vector<std::pair<uintptr_t, Handler>> handlers;
  uintptr_t last_handler_id = 0;

  void post(const RawPointerEvent& event, const std::shared_ptr<Shared>& self);
  void dispatch();
  bool is_own(const RawPointerEvent& event) const;
};

namespace {

// The window carrying WM_STATE at or below `top`: the application's own
// window inside a window manager's frame.
class ClientFinder {
 public:
  ClientFinder(xcb_connection_t* xcb, xcb_atom_t wm_state) : xcb_(xcb), wm_state_(wm_state) {}

  uint32_t client_of(xcb_window_t top) {
    if (top == 0) return 0;
    if (top == cached_top_) return cached_client_;
    const uint32_t client = search(top);
    // Only a found client is remembered: a window that was just mapped may
    // get WM_STATE a moment later.
    if (client != 0) {
      cached_top_ = top;
      cached_client_ = client;
    }
    return client;
  }

 private:
  bool has_wm_state(xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        xcb_, xcb_get_property(xcb_, 0, window, wm_state_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), &error));
    std::free(error);
    return reply && reply->type != XCB_NONE;
  }

  std::vector<xcb_window_t> children(xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(xcb_, xcb_query_tree(xcb_, window), &error));
    std::free(error);
    if (!reply) return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    return {first, first + xcb_query_tree_children_length(reply.get())};
  }

  // Breadth first and shallow: frames nest the client one or two levels down.
  uint32_t search(xcb_window_t top) {
    constexpr int kMaxDepth = 3;
    std::vector<xcb_window_t> level{top};
    for (int depth = 0; depth <= kMaxDepth && !level.empty(); ++depth) {
      std::vector<xcb_window_t> next;
      for (const xcb_window_t window : level) {
        if (has_wm_state(window)) return window;
        if (depth < kMaxDepth) {
          const auto below = children(window);
          next.insert(next.end(), below.begin(), below.end());
        }
      }
      level = std::move(next);
    }
    return 0;
  }

  xcb_connection_t* xcb_;
  xcb_atom_t wm_state_;
  xcb_window_t cached_top_ = 0;
  uint32_t cached_client_ = 0;
};

class Watcher {
 public:
  Watcher(PointerSource::Connection& connection, int wake_fd, std::shared_ptr<PointerSource::Shared> shared)
      : c_(connection), wake_fd_(wake_fd), shared_(std::move(shared)), clients_(connection.xcb, connection.wm_state) {}

  void run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(c_.xcb), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (!shared_->stopped.load()) {
      drain();
      if (xcb_connection_has_error(c_.xcb)) return;
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) return;
    }
  }

 private:
  // Takes every event already received. Motions between presses collapse
  // into one, since all that is reported is where the pointer is now.
  void drain() {
    bool motion_pending = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c_.xcb)) {
      const XcbReply<xcb_generic_event_t> event(raw);
      if ((event->response_type & 0x7f) != XCB_GE_GENERIC) continue;
      const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
      if (generic->extension != c_.xi_opcode) continue;
      if (generic->event_type == XCB_INPUT_RAW_MOTION) {
        motion_pending = true;
      } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
        const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
        if (is_scroll_button(press->detail)) continue;
        if (motion_pending) report(shell::PointerEvent::Kind::Motion);
        motion_pending = false;
        report(shell::PointerEvent::Kind::ButtonPress);
      }
    }
    if (motion_pending) report(shell::PointerEvent::Kind::Motion);
  }

  void report(shell::PointerEvent::Kind kind) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c_.xcb, xcb_query_pointer(c_.xcb, c_.root), &error));
    std::free(error);
    // On another X screen than ours the position would mean nothing here.
    if (!pointer || !pointer->same_screen) return;
    RawPointerEvent event;
    event.kind = kind;
    event.x = pointer->root_x;
    event.y = pointer->root_y;
    event.top_level = pointer->child;
    event.client = clients_.client_of(pointer->child);
    shared_->post(event, shared_);
  }

  PointerSource::Connection& c_;
  int wake_fd_;
  std::shared_ptr<PointerSource::Shared> shared_;
  ClientFinder clients_;
};

// Presses always; motions when `motion`. Waits for the server's answer.
bool select_raw_events(PointerSource::Connection& c, bool motion) {
  struct {
    xcb_input_event_mask_t head;
    uint32_t bits;
  } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | (motion ? uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_MOTION} : 0u)};
  XcbReply<xcb_generic_error_t> refused(
      xcb_request_check(c.xcb, xcb_input_xi_select_events_checked(c.xcb, c.root, 1, &mask.head)));
  return !refused;
}

Status open_connection(const std::string& display, PointerSource::Connection& c) {
  int screen_number = 0;
  c.xcb = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
  if (xcb_connection_has_error(c.xcb)) {
    return fail(fmt::format("cannot open X display \"{}\"", display));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.xcb));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return fail("the X display has no such screen");
  c.root = screens.data->root;

  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c.xcb, &xcb_input_id);
  if (extension == nullptr || !extension->present) return fail("the X server has no XInput");
  c.xi_opcode = extension->major_opcode;

  xcb_generic_error_t* error = nullptr;
  XcbReply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c.xcb, xcb_input_xi_query_version(c.xcb, 2, 2), &error));
  std::free(error);
  if (!version || version->major_version < 2) return fail("the X server has no XInput 2");

  const char* wm_state = "WM_STATE";
  XcbReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c.xcb, xcb_intern_atom(c.xcb, 0, std::strlen(wm_state), wm_state), nullptr));
  if (!atom) return fail("cannot intern WM_STATE");
  c.wm_state = atom->atom;

  if (!select_raw_events(c, true)) return fail("the X server refused raw pointer events");
  return {};
}

gboolean dispatch_pending(gpointer data) {
  platform::run_guarded([data] { (*static_cast<std::shared_ptr<PointerSource::Shared>*>(data))->dispatch(); },
                        "pointer event dispatch");
  return G_SOURCE_REMOVE;
}

void release_shared(gpointer data) { delete static_cast<std::shared_ptr<PointerSource::Shared>*>(data); }

}  // namespace

void PointerSource::Shared::post(const RawPointerEvent& event, const std::shared_ptr<Shared>& self) {
  bool schedule = false;
  {
    std::lock_guard lock(mutex);
    const bool coalesce = event.kind == shell::PointerEvent::Kind::Motion && !queue.empty() &&
                          queue.back().kind == shell::PointerEvent::Kind::Motion;
    if (coalesce) {
      queue.back() = event;
    } else {
      queue.push_back(event);
    }
    schedule = !dispatch_scheduled;
    dispatch_scheduled = true;
  }
  if (!schedule) return;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &dispatch_pending, new std::shared_ptr<Shared>(self), &release_shared);
  g_source_attach(source, options.context);
  g_source_unref(source);
}

bool PointerSource::Shared::is_own(const RawPointerEvent& event) const {
  if (!options.is_own_window) return false;
  return (event.top_level != 0 && options.is_own_window(event.top_level)) ||
         (event.client != 0 && options.is_own_window(event.client));
}

void PointerSource::Shared::dispatch() {
  std::deque<RawPointerEvent> batch;
  {
    std::lock_guard lock(mutex);
    batch.swap(queue);
    dispatch_scheduled = false;
  }
  for (const auto& event : batch) {
    if (stopped.load()) return;
    if (is_own(event)) continue;
    double scale = options.scale ? options.scale() : 1;
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const shell::PointerEvent out{event.kind, event.x / scale, event.y / scale};
    // A copy: a handler may add or remove handlers.
    const auto current = handlers;
    // One failing handler must not starve the others.
    for (const auto& [id, handler] : current) platform::run_guarded([&] { handler(out); }, "pointer handler");
  }
}

Result<std::unique_ptr<PointerSource>> PointerSource::start(PointerSourceOptions options) {
  std::unique_ptr<PointerSource> source(new PointerSource());
  source->connection_ = std::make_unique<Connection>();
  if (auto opened = open_connection(options.display, *source->connection_); !opened) {
    return fail(opened.error());
  }
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return fail("cannot create a pipe");
  source->wake_read_ = pipe_fds[0];
  source->wake_write_ = pipe_fds[1];

  source->shared_ = std::make_shared<Shared>();
  source->shared_->options = std::move(options);
  try {
    source->thread_ =
        std::thread([connection = source->connection_.get(), wake = source->wake_read_, shared = source->shared_] {
          // On failure the source just ends; the panel then hides by the other paths.
          platform::run_guarded([&] { Watcher(*connection, wake, shared).run(); }, "pointer thread");
          shared->running.store(false);
        });
  } catch (const std::system_error& error) {
    return fail(fmt::format("cannot start the pointer thread: {}", error.what()));
  }
  return source;
}

PointerSource::~PointerSource() {
  if (shared_) shared_->stopped.store(true);
  if (wake_write_ >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_write_, &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
  // The connection closes after the thread that used it has ended.
}

uintptr_t PointerSource::add_handler(Handler handler) {
  const uintptr_t id = ++shared_->last_handler_id;
  shared_->handlers.emplace_back(id, std::move(handler));
  return id;
}

bool PointerSource::remove_handler(uintptr_t id) {
  return std::erase_if(shared_->handlers, [id](const auto& entry) { return entry.first == id; }) > 0;
}

bool PointerSource::running() const { return shared_->running.load(); }

void PointerSource::set_motion_wanted(bool wanted) {
  if (wanted == motion_wanted_ || !running()) return;
  // A refusal leaves the selection as it was; the panel then just keeps
  // (or lacks) the motions.
  if (select_raw_events(*connection_, wanted)) motion_wanted_ = wanted;
}

}  // namespace orvane::linux_tray
