/*
 * Maps an invocation's command name to a body from CommandBodies. The argument readers run first
 * on the calling thread, and an argument error is answered at once without running any body.
 * Otherwise the body is wrapped by answering() and sent to the worker pool, or, for the copy
 * commands, to the clipboard lane. The default bodies capture the capture-flags handle and forward
 * to the clipboard and panel code. Each task holds bodies by reference, so the CommandBodies
 * passed in must outlive every task it started.
 */
#include "app/command_dispatcher.h"

#include "app/arguments.h"
#include "app/command_answer.h"
#include "commands/clipboard_lane.h"
#include "commands/copy.h"
#include "keys/paste_target.h"
#include "panel/panel.h"

namespace orvane::app {
namespace {

void answer_on_clipboard_lane(shell::Invocation& invocation, const CommandBodies& bodies,
                              std::function<Status()> body) {
  // When run_clipboard_work is unset, the task runs right here, so the reply is given before
  // dispatch_command returns.
  auto task = answering(std::move(body), std::move(invocation.reply));
  if (bodies.run_clipboard_work) {
    bodies.run_clipboard_work(std::move(task));
  } else {
    task();
  }
}

// The optional `formats` of copy_to_clipboard: an object from target to
// text; absent or null means none.
Result<commands::OfferedFormats> formats_argument(const nlohmann::json& args, std::string_view command) {
  commands::OfferedFormats formats;
  const auto found = args.find("formats");
  // A missing or null formats gives an empty list, which keeps copy_to_clipboard on copy_text
  // unless the content type is "files".
  if (found == args.end() || found->is_null()) return formats;
  const auto refused = [&] {
    return fail("invalid args `formats` for command `" + std::string(command) + "`: expected an object of strings");
  };
  if (!found->is_object()) return refused();
  // Each key becomes a target and its string becomes the bytes; a single non-string value, as in
  // {"text/html": 5}, refuses the whole object.
  for (const auto& [target, bytes] : found->items()) {
    if (!bytes.is_string()) return refused();
    formats.emplace_back(target, bytes.get<std::string>());
  }
  return formats;
}

}  // namespace

CommandBodies default_command_bodies(const clipboard::CaptureFlagsHandle& flags) {
  return {
      .copy_text =
          [flags](const std::string& content, const std::string& content_type) {
            return commands::copy_to_clipboard(flags, content, content_type);
          },
      .copy_image = [flags](
                        const std::string& content, uint64_t width,
                        uint64_t height) { return commands::copy_image_to_clipboard(flags, content, width, height); },
      .copy_with_formats =
          [flags](const std::string& content, const std::string& content_type,
                  const commands::OfferedFormats& formats) {
            return commands::copy_to_clipboard(flags, content, content_type, formats);
          },
      .hide_window = [](const shell::AppHandle& app) { panel::hide_window(app); },
      .toggle_main_window = [](const shell::AppHandle& app) { panel::toggle_main_window(app); },
      .run_clipboard_work = [](std::function<void()> task) { commands::ClipboardLane::shared().run(std::move(task)); },
      .paste_into_previous_window = [](const shell::AppHandle& app) -> Status {
        return keys::paste_into_remembered(*app, [&app] { panel::hide_window(app); });
      },
  };
}

bool dispatch_command(shell::Invocation& invocation, const CommandBodies& bodies) {
  const std::string& name = invocation.command;
  const nlohmann::json& args = invocation.args;

  if (name == "hide_window") {
    answer_on_worker(invocation, [app = invocation.app, &bodies]() -> Status {
      bodies.hide_window(app);
      return {};
    });
    return true;
  }
  if (name == "toggle_main_window") {
    answer_on_worker(invocation, [app = invocation.app, &bodies]() -> Status {
      bodies.toggle_main_window(app);
      return {};
    });
    return true;
  }
  if (name == "paste_into_previous_window") {
    answer_on_worker(invocation,
                     [app = invocation.app, &bodies]() -> Status { return bodies.paste_into_previous_window(app); });
    return true;
  }
  if (name == "copy_to_clipboard") {
    auto content = string_argument(args, "content", name);
    // contentType is read only when content succeeded; otherwise this copies the failed content,
    // so the error answered below is the first one met.
    auto content_type = content ? string_argument(args, "contentType", name) : content;
    if (!content || !content_type) {
      invocation.reply(fail(content ? content_type.error() : content.error()));
      return true;
    }
    auto formats = formats_argument(args, name);
    if (!formats) {
      invocation.reply(fail(formats.error()));
      return true;
    }
    // For example, type "text" with {"text/html": "<b>x</b>"} is rich, and so is "files" with no
    // formats. When copy_with_formats is unset, both fall back to copy_text and their formats are
    // dropped.
    const bool rich = !formats->empty() || *content_type == "files";
    if (rich && bodies.copy_with_formats) {
      answer_on_clipboard_lane(
          invocation, bodies,
          [content = std::move(*content), content_type = std::move(*content_type), formats = std::move(*formats),
           &bodies] { return bodies.copy_with_formats(content, content_type, formats); });
      return true;
    }
    answer_on_clipboard_lane(invocation, bodies,
                             [content = std::move(*content), content_type = std::move(*content_type), &bodies] {
                               return bodies.copy_text(content, content_type);
                             });
    return true;
  }
  if (name == "copy_image_to_clipboard") {
    auto content = string_argument(args, "content", name);
    if (!content) {
      invocation.reply(fail(content.error()));
      return true;
    }
    auto width = unsigned_argument(args, "width", name);
    // height is read only after width succeeded, so when both are missing the width error is the
    // one answered.
    auto height = width ? unsigned_argument(args, "height", name) : width;
    if (!width || !height) {
      invocation.reply(fail(width ? height.error() : width.error()));
      return true;
    }
    answer_on_clipboard_lane(invocation, bodies,
                             [content = std::move(*content), width = *width, height = *height, &bodies] {
                               return bodies.copy_image(content, width, height);
                             });
    return true;
  }
  // An unknown name leaves the reply inside the invocation, unmoved and unanswered, so the caller
  // can still answer it.
  return false;
}

}  // namespace orvane::app
