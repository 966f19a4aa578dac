// The application's four commands: name matching, argument reading, and the
// hand-off of each body to the worker pool.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clipboard/capture_flags.h"
#include "shell/command.h"

namespace orvane::app {

// The command bodies, so tests can observe what a dispatch would run.
struct CommandBodies {
  std::function<Status(const std::string& content, const std::string& content_type)> copy_text;
  std::function<Status(const std::string& content, uint64_t width, uint64_t height)> copy_image;
  // copy_to_clipboard with `formats` beside the text, or of a "files"
  // entry; unset, those go to copy_text without their formats.
  std::function<Status(const std::string& content, const std::string& content_type,
                       const std::vector<std::pair<std::string, std::string>>& formats)>
      copy_with_formats;
  std::function<void(const shell::AppHandle&)> hide_window;
  std::function<void(const shell::AppHandle&)> toggle_main_window;
  // Where the copy bodies run. They may wait on the clipboard for long, so
  // never on the worker pool the page's SQL needs; unset, they run on the
  // caller's thread (for tests of the argument handling).
  std::function<void(std::function<void()>)> run_clipboard_work;
  // Hides the panel, then pastes into the window the user came from.
  std::function<Status(const shell::AppHandle&)> paste_into_previous_window;
};

// The real bodies: the clipboard commands (raising `flags`' self-write flag
// while they write) and the panel commands.
CommandBodies default_command_bodies(const clipboard::CaptureFlagsHandle& flags);

// Recognises exactly the four command names and `paste_into_previous_window`. For a recognised name it reads
// the arguments (an argument error is answered without running the body),
// starts the body (on the worker pool, the copy bodies on their own lane)
// and answers null or the body's error.
bool dispatch_command(shell::Invocation& invocation, const CommandBodies& bodies);

}  // namespace orvane::app
