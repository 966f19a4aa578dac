/*
 * Dispatches the desktop commands. The two flag commands share dispatch_flag, which reads one
 * boolean argument, answers an argument error at once and otherwise runs the body on the worker
 * pool. set_window_shape first reads its rects through read_shape_rects. The default bodies apply
 * the flags through the desktop settings code on this process's paths, and they set the shape on
 * the panel's main window.
 */
#include "app/desktop_commands.h"

#include "app/arguments.h"
#include "app/command_answer.h"
#include "desktop/desktop_settings.h"
#include "desktop/window_shape.h"
#include "panel/panel.h"

namespace orvane::app {
namespace {

using Body = std::function<Status(const shell::AppHandle&, bool)>;

bool dispatch_flag(shell::Invocation& invocation, std::string_view key, const Body& body) {
  auto flag = bool_argument(invocation.args, key, invocation.command);
  if (!flag) {
    invocation.reply(fail(flag.error()));
    return true;
  }
  // The body is captured by reference, so the DesktopCommandBodies it comes from must live until
  // the task has run.
  answer_on_worker(invocation, [app = invocation.app, flag = *flag, &body] { return body(app, flag); });
  return true;
}

}  // namespace

DesktopCommandBodies default_desktop_command_bodies(const desktop::DesktopStateHandle& state) {
  return {
      .set_capture_paused =
          [state](const shell::AppHandle& app, bool paused) {
            return desktop::set_capture_paused(app, state, desktop::process_desktop_paths(), paused);
          },
      .set_launch_at_login =
          [state](const shell::AppHandle& app, bool enabled) {
            return desktop::set_launch_at_login(app, state, desktop::process_desktop_paths(), enabled);
          },
      .set_window_shape = [](const shell::AppHandle& app, const std::vector<shell::LogicalRect>& rects) -> Status {
        const auto window = app->get_window(panel::kMainWindowLabel);
        // This fails instead of throwing when the panel window is gone, so the page gets an error
        // answer.
        if (!window) return fail("no panel window");
        return window->set_shape(rects);
      },
  };
}

bool dispatch_desktop_command(shell::Invocation& invocation, const DesktopCommandBodies& bodies) {
  if (invocation.command == "set_capture_paused") return dispatch_flag(invocation, "paused", bodies.set_capture_paused);
  if (invocation.command == "set_launch_at_login") {
    return dispatch_flag(invocation, "enabled", bodies.set_launch_at_login);
  }
  if (invocation.command == "set_window_shape") {
    const auto found = invocation.args.find("rects");
    if (found == invocation.args.end()) {
      // The message follows the form the argument readers use for a missing key.
      invocation.reply(
          fail("invalid args `rects` for command `set_window_shape`: command set_window_shape missing "
               "required key rects"));
      return true;
    }
    auto rects = desktop::read_shape_rects(*found);
    if (!rects) {
      invocation.reply(fail("invalid args `rects` for command `set_window_shape`: " + rects.error()));
      return true;
    }
    answer_on_worker(invocation, [app = invocation.app, rects = std::move(*rects), &bodies] {
      return bodies.set_window_shape(app, rects);
    });
    return true;
  }
  return false;
}

}  // namespace orvane::app
