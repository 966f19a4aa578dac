// A Wayland application of the test suites: one window with the app id given
// as its argument, which logs on stdout, a line each, when it gets and loses
// the keyboard focus and every key it receives:
//   ready | focus | unfocus | key CODE down|up | paste ctrl=0|1 shift=0|1
// ("paste" when V is pressed, with the modifiers the compositor reports).
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-shell-client-protocol.h"

namespace {

// Size of the single white buffer; at four bytes a pixel in XRGB8888 it takes 320*4*200 = 256000
// bytes.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint32_t kKeyV = 47;  // evdev
// Standard xkb modifier indices: Shift 0, Lock 1, Control 2.
constexpr uint32_t kShiftMask = 1u << 0;
constexpr uint32_t kControlMask = 1u << 2;

// State shared by the listeners through their data pointer: the globals bound from the registry,
// the one keyboard, and the flags read by the configure handler and by main's loop.
struct App {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_surface* surface = nullptr;
  bool configured = false;
  bool closed = false;
  // Union of the depressed, latched and locked masks from the last modifiers event, so a latched
  // or locked Shift also prints shift=1.
  uint32_t mods = 0;
};

// Flushes after each line so a test reading the pipe sees each event at once rather than when the
// stdio buffer fills.
void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Builds the one buffer from an anonymous memfd: sized with ftruncate, filled with 0xff through a
// temporary mapping, then wrapped in a pool. The pool and fd are released straight away, and the
// buffer outlives them. Returns null if the memfd, the resize or the mapping fails.
wl_buffer* white_buffer(wl_shm* shm) {
  const int stride = kWidth * 4;
  const int size = stride * kHeight;
  const int fd = memfd_create("key-logger", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  std::memset(pixels, 0xff, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// The keymap fd is handed to the client, so it is closed unread; the logger prints raw key codes
// and modifier masks and needs no keymap.
const wl_keyboard_listener kKeyboardListener{
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { say("focus"); },
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) { say("unfocus"); },
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
          const auto* app = static_cast<App*>(data);
          const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
          say("key " + std::to_string(key) + (down ? " down" : " up"));
          // Only the press of V, not its release, prints the paste line, using the modifier state
          // last reported.
          if (key == kKeyV && down) {
            say(std::string("paste ctrl=") + ((app->mods & kControlMask) ? "1" : "0") +
                " shift=" + ((app->mods & kShiftMask) ? "1" : "0"));
          }
        },
    .modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                    uint32_t) { static_cast<App*>(data)->mods = depressed | latched | locked; },
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_seat_listener kSeatListener{
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t capabilities) {
          auto* app = static_cast<App*>(data);
          // A keyboard is bound only once even if capabilities are announced again; a seat without
          // a keyboard leaves app->keyboard null, and no key lines are printed.
          if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !app->keyboard) {
            app->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(app->keyboard, &kKeyboardListener, app);
          }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// The compositor's ping must be answered with pong, or it may treat the window as unresponsive.
const xdg_wm_base_listener kWmBaseListener{
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener kRegistryListener{
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* app = static_cast<App*>(data);
          const std::string offered = interface;
          // Compositor and shm are bound whenever offered; only the first seat is taken, guarded
          // by the null check, with the versions fixed at 4 for compositor and 5 for seat.
          if (offered == wl_compositor_interface.name) {
            app->compositor =
                static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
          } else if (offered == wl_shm_interface.name) {
            app->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          } else if (offered == xdg_wm_base_interface.name) {
            app->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(app->wm_base, &kWmBaseListener, app);
          } else if (offered == wl_seat_interface.name && !app->seat) {
            app->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
            wl_seat_add_listener(app->seat, &kSeatListener, app);
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const xdg_surface_listener kXdgSurfaceListener{
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
          // Every configure is acked, but the buffer is attached and ready printed only on the
          // first, so ready appears once, when the window first has content.
          auto* app = static_cast<App*>(data);
          xdg_surface_ack_configure(surface, serial);
          if (app->configured) return;
          app->configured = true;
          wl_surface_attach(app->surface, white_buffer(app->shm), 0, 0);
          wl_surface_commit(app->surface);
          say("ready");
        },
};

// The compositor's close only sets a flag; main's loop sees it after the current dispatch and
// exits.
const xdg_toplevel_listener kToplevelListener{
    .configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    .close = [](void* data, xdg_toplevel*) { static_cast<App*>(data)->closed = true; },
};

}  // namespace

int main(int argc, char** argv) {
  const char* app_id = argc > 1 ? argv[1] : "org.example.KeyLogger";
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_key_logger: no Wayland display\n");
    return 1;
  }
  App app;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &app);
  // One roundtrip delivers the registry's globals and runs their binds before they are checked;
  // any one missing ends the program with exit code 1.
  wl_display_roundtrip(display);
  if (!app.compositor || !app.shm || !app.wm_base || !app.seat) {
    std::fprintf(stderr, "wayland_key_logger: the compositor lacks a global we need\n");
    return 1;
  }
  app.surface = wl_compositor_create_surface(app.compositor);
  xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(app.wm_base, app.surface);
  xdg_surface_add_listener(shell_surface, &kXdgSurfaceListener, &app);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, &app);
  xdg_toplevel_set_app_id(toplevel, app_id);
  xdg_toplevel_set_title(toplevel, app_id);
  // The first commit carries no buffer, as xdg-shell requires before the first configure; the
  // buffer is attached in the configure handler.
  wl_surface_commit(app.surface);
  // Dispatches until the toplevel is closed or dispatching fails; either way the exit code is 0.
  while (!app.closed && wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
