// The running application as the core sees it: windows, events to the page,
// the tray, background work and exit. Implemented by the platform shell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/desktop_keys.h"
#include "shell/event_payload.h"
#include "shell/result.h"
#include "shell/tray.h"
#include "shell/window.h"

namespace orvane::shell {

using Json = nlohmann::json;

// A pointer event seen system-wide, in desktop logical pixels (origin at the
// top-left of the desktop, y growing downward).
struct PointerEvent {
  enum class Kind { ButtonPress, Motion };
  Kind kind = Kind::Motion;
  double x = 0;
  double y = 0;
};

class App {
 public:
  virtual ~App() = default;

  // Null when no window carries that label.
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

  // Sends an event to every listener of the page. Callable from any thread;
  // events from one thread arrive in the order they were emitted. The outcome
  // is not reported.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // The same with the payload written already, shared rather than copied on
  // its way to the page: a capture's payload holds the whole text or picture.
  virtual void emit_payload(std::string_view event, EventPayload payload) = 0;

  // Ends the event loop; the process exits with this status.
  virtual void exit(int status) = 0;

  // Runs work on the command worker pool.
  virtual void spawn(std::function<void()> task) = 0;

  // Runs `work` on the main thread and waits for it (on the main thread it
  // simply runs it): for a decision that must not be taken on two threads at
  // once. What `work` throws reaches the caller. A shell without a main loop
  // (tests' fakes) runs it where it is called.
  virtual void run_on_main_thread(const std::function<void()>& work) { work(); }

  // Tray icons, by id. Main thread only.
  virtual bool has_tray(std::string_view id) = 0;
  virtual bool remove_tray_by_id(std::string_view id) = 0;
  virtual Status build_tray(TrayIconOptions options) = 0;
  // Changes an icon's picture, tooltip and menu. Callable from any thread;
  // applied on the main thread, in the order of the calls. An unknown id is
  // reported to stderr and otherwise ignored.
  virtual void update_tray(std::string_view id, TrayIconAppearance appearance) = 0;

  // The 32x32 icon compiled into the application.
  virtual const RgbaImage& default_window_icon() const = 0;

  // No task-bar or pager entry and no application menu.
  virtual void set_accessory_activation_policy() = 0;

  // Watches the pointer system-wide. The handler runs on the main thread for
  // each button press and each pointer motion that goes to another
  // application (not to one of our own windows). Returns an opaque id of the
  // monitor (for the log), or an error when no such facility exists.
  virtual Result<uintptr_t> add_global_pointer_monitor(std::function<void(const PointerEvent&)> handler) = 0;

  // The desktop's system-wide keyboard facilities; null where there are none.
  virtual DesktopKeys* desktop_keys() { return nullptr; }
};

using AppHandle = std::shared_ptr<App>;

}  // namespace orvane::shell
