/*
 * Types key chords into the focused window on Wayland through a virtual keyboard, and follows the
 * compositor's window list to learn which window has the focus and to ask for it back. connect
 * binds the globals over a private Wayland connection, uploads a compiled keymap, then hands the
 * Connection to a thread that alone touches the Wayland objects from then on. The public calls
 * queue a task with run and block on its future, so each answer is computed on that thread after a
 * sync has dispatched pending events.
 */
#include "platform/linux/wayland_keys/virtual_keyboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace orvane::wayland_keys {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Truncated to 32 bits, the millisecond count wraps after about 49.7 days.
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// One window from the foreign toplevel list. app_id and state events fill the pending fields,
// which done copies into app_id and activated, so readers see each window's state as a whole; id
// comes from the connection's next_id counter and is not reused within it.
struct Toplevel {
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  uint64_t id = 0;
  std::string app_id, pending_app_id;
  bool activated = false, pending_activated = false;
  bool closed = false;
};

// Deleters that unreference the xkb context and keymap when the Connection's unique_ptrs release
// them.
struct XkbContextFree {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct XkbKeymapFree {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// The evdev code of the key that types `keysym` at the first level, or none.
std::optional<uint32_t> evdev_code_of(xkb_keymap* keymap, xkb_keysym_t keysym) {
  // Scans every keycode but only layout 0, level 0, so a keysym reachable only with Shift or
  // another group is not found; the lowest matching keycode wins.
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
    for (int i = 0; i < count; ++i) {
      // For example, xkb code 55 yields evdev code 47.
      if (syms[i] == keysym) return code - 8;  // xkb codes are evdev codes + 8
    }
  }
  return std::nullopt;
}

}  // namespace

// All the Wayland state behind one VirtualKeyboard. Once connect starts the thread, only loop and
// the tasks it runs touch the proxies and toplevels; other threads reach them through run, and
// tasks_mutex guards only the task queue.
struct VirtualKeyboard::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevel_manager = nullptr;
  // The version the toplevel manager was bound at, kept because destroy_handle chooses its request
  // by it.
  uint32_t toplevel_version = 0;
  std::vector<std::unique_ptr<Toplevel>> toplevels;
  uint64_t next_id = 1;
  std::unique_ptr<xkb_context, XkbContextFree> xkb;
  std::unique_ptr<xkb_keymap, XkbKeymapFree> keymap;
  std::function<bool(std::string_view)> is_own;

  // An eventfd other threads write to so the thread's poll returns; it stays -1 until connect has
  // finished its round trips.
  int wake_fd = -1;
  std::atomic<bool> stopping{false};
  bool broken = false;  // the compositor closed the connection
  std::mutex tasks_mutex;
  std::deque<std::function<void()>> tasks;
  std::thread thread;

  // Stops and joins the thread before any proxy is destroyed, so nothing is dispatched into a
  // half-torn-down connection; handles go before their manager and the display is disconnected
  // last. After an early connect failure there is no thread and wake_fd is -1, so these steps are
  // skipped.
  ~Connection() {
    stopping = true;
    wake();
    if (thread.joinable()) thread.join();
    for (auto& toplevel : toplevels) destroy_handle(*toplevel);
    if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
    if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
    if (toplevel_manager) zwlr_foreign_toplevel_manager_v1_destroy(toplevel_manager);
    if (seat) wl_seat_destroy(seat);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
    if (wake_fd >= 0) close(wake_fd);
  }

  // Versions that have the destroy request send it; older ones only free the local proxy. Clearing
  // handle afterwards makes a second call a no-op.
  void destroy_handle(Toplevel& toplevel) {
    if (!toplevel.handle) return;
    if (toplevel_version >= ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_DESTROY_SINCE_VERSION) {
      zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(toplevel.handle));
    }
    toplevel.handle = nullptr;
  }

  void wake() const {
    const uint64_t one = 1;
    // The write's result is dropped: a full counter still leaves the descriptor readable, which is
    // all the wake needs.
    if (wake_fd >= 0) [[maybe_unused]]
      auto written = write(wake_fd, &one, sizeof one);
  }

  // Reads and dispatches what the compositor sent, waiting up to
  // `timeout_ms` (-1: until something arrives or we are woken).
  void pump(int timeout_ms) {
    // Once broken, the display is never read again, but the call still honours the timeout and the
    // wake-up, so loop and the waits inside tasks keep their timing.
    if (broken) {
      pollfd wake_only{.fd = wake_fd, .events = POLLIN, .revents = 0};
      if (poll(&wake_only, 1, timeout_ms) > 0) drain_wake();
      return;
    }
    // prepare_read refuses while events are already queued; those must be dispatched before a read
    // can be prepared.
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return mark_broken();
    }
    // Sends the requests queued by earlier tasks before the wait, so the compositor can answer
    // them.
    wl_display_flush(display);
    pollfd fds[2] = {{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0},
                     {.fd = wake_fd, .events = POLLIN, .revents = 0}};
    const int ready = poll(fds, 2, timeout_ms);
    // The prepared read is either completed or cancelled on every path; POLLHUP and POLLERR go
    // through read_events so a dead connection shows up as its error.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display) < 0) return mark_broken();
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) return mark_broken();
    // The eventfd is drained only when it fired, so the next poll sleeps until another wake.
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake();
  }

  // Without EFD_SEMAPHORE one read resets the counter to zero, so three wakes written meanwhile
  // are consumed by a single read.
  void drain_wake() const {
    uint64_t count = 0;
    [[maybe_unused]] auto got = read(wake_fd, &count, sizeof count);
  }

  // Reports only the first failure, with the error code libwayland recorded for the display.
  void mark_broken() {
    if (broken) return;
    broken = true;
    const std::string line = fmt::format("wayland keys: the compositor closed the connection ({})",
                                         std::strerror(wl_display_get_error(display)));
    diagnostics::debug_log(line);
    fmt::print(stderr, "orvane: {}\n", line);
  }

  // Every event sent before now has been dispatched.
  void settle(Clock::time_point deadline) {
    // The sync's done event comes after the compositor has handled every earlier request, so by
    // then every event sent before it has been dispatched. The wait ends early at the deadline or
    // on breakage, and the callback is destroyed before returning so its listener cannot write to
    // the local done afterwards.
    if (broken) return;
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    static const wl_callback_listener listener{
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &done);
    while (!done && !broken && Clock::now() < deadline) pump(remaining_ms(deadline));
    wl_callback_destroy(callback);
  }

  // Caps each wait at one second and floors it at zero: 2500 ms left gives 1000 and a passed
  // deadline gives 0, so pump never receives -1 from here.
  static int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
  }

  // Every wake-up, whether from the compositor or from run, is followed by emptying the whole
  // queue; each task runs outside the lock, so run can enqueue from another thread meanwhile.
  // Tasks still queued when stopping is set run before the loop checks it again.
  void loop() {
    while (!stopping) {
      pump(-1);
      for (;;) {
        std::function<void()> task;
        {
          std::lock_guard lock(tasks_mutex);
          if (tasks.empty()) break;
          task = std::move(tasks.front());
          tasks.pop_front();
        }
        task();
      }
    }
  }

  // The packaged_task sits in a shared_ptr because std::function needs a copyable callable. The
  // caller blocks on the future, and an exception thrown by work is stored and rethrown in the
  // caller's thread.
  template <class F>
  auto run(F&& work) -> decltype(work()) {
    using R = decltype(work());
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto result = task->get_future();
    {
      std::lock_guard lock(tasks_mutex);
      tasks.emplace_back([task] { (*task)(); });
    }
    wake();
    return result.get();
  }

  // Closed windows count as gone, so a target closed since it was picked yields null.
  Toplevel* find(uint64_t id) {
    for (auto& toplevel : toplevels) {
      if (toplevel->id == id && !toplevel->closed) return toplevel.get();
    }
    return nullptr;
  }

  // The first activated, open window in announcement order.
  Toplevel* focused() {
    for (auto& toplevel : toplevels) {
      if (toplevel->activated && !toplevel->closed) return toplevel.get();
    }
    return nullptr;
  }

  // Compiles the default keymap, writes it with its terminating NUL into a memfd and hands that
  // descriptor to the virtual keyboard, with the NUL included in the size. type looks keys up in
  // this same keymap, so the codes it sends decode to the intended keysyms.
  Status send_keymap() {
    xkb.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!xkb) return fail("xkbcommon could not start");
    // The default layout (US, or XKB_DEFAULT_LAYOUT): we only type the paste
    // key, whose position is the same wherever V is.
    keymap.reset(xkb_keymap_new_from_names(xkb.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return fail("no keyboard map could be compiled (is xkb-data installed?)");
    std::unique_ptr<char, decltype(&free)> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                &free);
    if (!text) return fail("the keyboard map could not be written out");
    const size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("orvane-keymap", MFD_CLOEXEC);
    if (fd < 0) return fail(fmt::format("memfd_create: {}", std::strerror(errno)));
    size_t written = 0;
    // write may take less than asked; the loop resumes where it stopped, and a zero or failed
    // write closes the descriptor and fails.
    while (written < size) {
      const ssize_t n = write(fd, text.get() + written, size - written);
      if (n <= 0) {
        close(fd);
        return fail(fmt::format("writing the keyboard map: {}", std::strerror(errno)));
      }
      written += static_cast<size_t>(n);
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    close(fd);  // the request carries its own duplicate
    return {};
  }

  // Presses the held modifiers in Ctrl, Shift, Alt, Super order, sets the modifier mask, taps the
  // key, then releases the modifiers in reverse and clears the mask. For Ctrl+V: Control_L down,
  // mask with the Control bit, v down and up, Control_L up, mask 0.
  Status type(const shell::Accelerator& keys) {
    struct Modifier {
      uint32_t bit;
      const char* keysym;
      const char* mod_name;
    };
    static constexpr Modifier kModifiers[] = {
        {shell::kModCtrl, "Control_L", XKB_MOD_NAME_CTRL},
        {shell::kModShift, "Shift_L", XKB_MOD_NAME_SHIFT},
        {shell::kModAlt, "Alt_L", XKB_MOD_NAME_ALT},
        {shell::kModSuper, "Super_L", XKB_MOD_NAME_LOGO},
    };
    // The case-insensitive lookup lets "v" and "V" both resolve; the keysym must still sit at
    // level 0 of some key.
    const xkb_keysym_t keysym = xkb_keysym_from_name(keys.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    const auto key = keysym == XKB_KEY_NoSymbol ? std::nullopt : evdev_code_of(keymap.get(), keysym);
    if (!key) return fail(fmt::format("no key types \"{}\"", keys.key));
    std::vector<uint32_t> held;
    uint32_t mask = 0;
    for (const auto& modifier : kModifiers) {
      if (!(keys.modifiers & modifier.bit)) continue;
      const auto code = evdev_code_of(keymap.get(), xkb_keysym_from_name(modifier.keysym, XKB_KEYSYM_NO_FLAGS));
      const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap.get(), modifier.mod_name);
      // A modifier missing from the keymap fails the whole chord before any key is sent.
      if (!code || index == XKB_MOD_INVALID) return fail(fmt::format("no key for {}", modifier.keysym));
      held.push_back(*code);
      mask |= 1u << index;
    }
    // A virtual keyboard's modifier state is what we say it is: the
    // compositor does not work it out from the keys.
    for (uint32_t code : held) zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
    if (mask) zwp_virtual_keyboard_v1_modifiers(keyboard, mask, 0, 0, 0);
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), *key, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), *key, WL_KEYBOARD_KEY_STATE_RELEASED);
    for (auto code = held.rbegin(); code != held.rend(); ++code) {
      zwp_virtual_keyboard_v1_key(keyboard, now_ms(), *code, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    if (mask) zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    // EAGAIN means the socket buffer is full and the rest goes out with a later flush; any other
    // flush error fails the call.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) return fail("the compositor did not take the keys");
    return {};
  }
};

namespace {

// title, output and parent events are ignored, but each listener slot is filled because libwayland
// calls the listener for every event.
void on_title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id) {
  // A null app_id is stored as empty.
  static_cast<Toplevel*>(data)->pending_app_id = app_id ? app_id : "";
}
void on_output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
// Each state event lists the whole current state, so activated is cleared first and set again only
// when the array holds ACTIVATED.
void on_state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->pending_activated = false;
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
    if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->pending_activated = true;
  }
}
// done commits the pending app_id and activation together.
void on_done(void* data, zwlr_foreign_toplevel_handle_v1*) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->app_id = toplevel->pending_app_id;
  toplevel->activated = toplevel->pending_activated;
}
// The entry and its handle stay until on_toplevel sweeps them; find and focused already skip it.
void on_closed(void* data, zwlr_foreign_toplevel_handle_v1*) { static_cast<Toplevel*>(data)->closed = true; }
void on_parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
    .title = on_title,
    .app_id = on_app_id,
    .output_enter = on_output,
    .output_leave = on_output,
    .state = on_state,
    .done = on_done,
    .closed = on_closed,
    .parent = on_parent,
};

// A new window gets the next id and a listener whose data is the Toplevel itself; the unique_ptr
// keeps that address stable while the vector grows. The sweep first drops every window closed
// since the last announcement.
void on_toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* connection = static_cast<VirtualKeyboard::Connection*>(data);
  // Closed windows are dropped here, on the connection's own thread.
  std::erase_if(connection->toplevels, [&](auto& toplevel) {
    if (!toplevel->closed) return false;
    connection->destroy_handle(*toplevel);
    return true;
  });
  auto toplevel = std::make_unique<Toplevel>();
  toplevel->handle = handle;
  toplevel->id = connection->next_id++;
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
  connection->toplevels.push_back(std::move(toplevel));
}
void on_finished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener{.toplevel = on_toplevel, .finished = on_finished};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* connection = static_cast<VirtualKeyboard::Connection*>(data);
  const std::string_view offered = interface;
  // Only the first seat is bound, at version 1.
  if (offered == wl_seat_interface.name && !connection->seat) {
    connection->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
    connection->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (offered == zwlr_foreign_toplevel_manager_v1_interface.name) {
    // Binds at the offered version capped at 3: an offer of 2 binds at 2, one of 5 at 3.
    connection->toplevel_version = std::min<uint32_t>(version, 3);
    connection->toplevel_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, connection->toplevel_version));
    zwlr_foreign_toplevel_manager_v1_add_listener(connection->toplevel_manager, &kManagerListener, connection);
  }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{.global = on_global, .global_remove = on_global_remove};

}  // namespace

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::connect(std::function<bool(std::string_view)> is_own_app_id,
                                                          std::string& why_not) {
  auto connection = std::make_unique<Connection>();
  connection->is_own = std::move(is_own_app_id);
  connection->display = wl_display_connect(nullptr);
  if (!connection->display) {
    why_not = "No Wayland display could be reached";
    return nullptr;
  }
  connection->registry = wl_display_get_registry(connection->display);
  wl_registry_add_listener(connection->registry, &kRegistryListener, connection.get());
  // Globals, then the windows the toplevel list announces, then their state.
  for (int i = 0; i < 3; ++i) wl_display_roundtrip(connection->display);
  // The window list is optional: without it focused_window answers with an empty ForeignWindow and
  // type_into skips the focus wait.
  if (!connection->manager || !connection->seat) {
    why_not = "The compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1)";
    return nullptr;
  }
  connection->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection->manager, connection->seat);
  // On any early return the unique_ptr destroys the half-built Connection, with no thread to join.
  if (auto sent = connection->send_keymap(); !sent) {
    why_not = "The virtual keyboard could not be set up: " + sent.error();
    return nullptr;
  }
  // This round trip makes a protocol error from the compositor, such as refusing the keyboard or
  // keymap, show up as a negative result here.
  if (wl_display_roundtrip(connection->display) < 0) {
    why_not = "The compositor refused a virtual keyboard";
    return nullptr;
  }
  connection->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (connection->wake_fd < 0) {
    why_not = fmt::format("eventfd: {}", std::strerror(errno));
    return nullptr;
  }
  diagnostics::debug_log(fmt::format("wayland keys: virtual keyboard ready; window list {}",
                                     connection->toplevel_manager ? "offered" : "not offered"));
  // The thread gets a raw pointer; the Connection outlives it because ~Connection joins the thread
  // before freeing anything. Exceptions thrown by tasks are caught by their packaged_task, so only
  // the loop's own exceptions reach this handler.
  connection->thread = std::thread([raw = connection.get()] {
    try {
      raw->loop();
    } catch (const std::exception& e) {
      fmt::print(stderr, "orvane: wayland keys thread: {}\n", e.what());
    }
  });
  return std::unique_ptr<VirtualKeyboard>(new VirtualKeyboard(std::move(connection)));
}

VirtualKeyboard::VirtualKeyboard(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
VirtualKeyboard::~VirtualKeyboard() = default;

// Settles for up to 500 ms so the activation state is current, then answers: an empty
// ForeignWindow without a window list, nothing when no window is focused or the focused one is
// this program's own, otherwise its id with its app_id as wm_class.
std::optional<shell::ForeignWindow> VirtualKeyboard::focused_window() {
  return connection_->run([c = connection_.get()]() -> std::optional<shell::ForeignWindow> {
    c->settle(Clock::now() + std::chrono::milliseconds(500));
    if (!c->toplevel_manager) return shell::ForeignWindow{};
    Toplevel* focused = c->focused();
    if (!focused || (c->is_own && c->is_own(focused->app_id))) return std::nullopt;
    return shell::ForeignWindow{.id = focused->id, .wm_class = focused->app_id};
  });
}

// Waits up to focus_wait for the target to regain the focus, sending activate once a third of it
// has passed: with 300 ms the first 100 ms only wait, then activate is sent once, and at 300 ms
// the call fails. false means the target has closed; true means the keys were sent.
Result<bool> VirtualKeyboard::type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys,
                                        std::chrono::milliseconds focus_wait) {
  // window and keys are captured by reference; run blocks the caller until the task has finished
  // with them.
  return connection_->run([c = connection_.get(), &window, &keys, focus_wait]() -> Result<bool> {
    const auto start = Clock::now();
    c->settle(start + focus_wait);
    if (c->broken) return fail("the compositor closed our connection");
    // A window id of 0, or no window list, skips the focus wait and types into whatever has the
    // focus.
    if (window.id != 0 && c->toplevel_manager) {
      // Wait for the focus to come back by itself (the panel has just
      // hidden), then ask for it.
      bool asked = false;
      for (;;) {
        Toplevel* target = c->find(window.id);
        if (!target) return false;
        if (target->activated) break;
        if (Clock::now() >= start + focus_wait) return fail("the window did not get the focus back");
        if (!asked && Clock::now() >= start + focus_wait / 3) {
          zwlr_foreign_toplevel_handle_v1_activate(target->handle, c->seat);
          asked = true;
        }
        c->pump(20);
      }
    }
    if (auto typed = c->type(keys); !typed) return std::unexpected(typed.error());
    // The final settle gives the compositor up to 500 ms to process the keys before the result
    // returns.
    c->settle(Clock::now() + std::chrono::milliseconds(500));
    return true;
  });
}

}  // namespace orvane::wayland_keys
