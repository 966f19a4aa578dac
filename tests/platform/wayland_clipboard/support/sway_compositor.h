// A private, headless sway for tests: the real data-control protocol with no
// screen. sway refuses to run as root, so under root it runs as `nobody` in a
// runtime folder of its own; the process is killed by pid when the owner goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/result.h"
#include "support/child_process.h"

namespace orvane::test_support {

class SwayCompositor {
 public:
  // With `xwayland`, X applications run on its XWayland (started on their
  // first connection), which carries their selections across.
  static Result<std::unique_ptr<SwayCompositor>> start(bool xwayland = false);
  ~SwayCompositor();

  // The absolute path of its socket, usable as WAYLAND_DISPLAY.
  const std::string& socket() const { return socket_; }
  // Its XWayland's display name (":N"); empty without XWayland.
  const std::string& x_display() const { return x_display_; }
  // `argv` run as the compositor's user, who alone may connect to its
  // XWayland (under root: `nobody`).
  static std::vector<std::string> as_its_user(std::vector<std::string> argv);

 private:
  SwayCompositor(ChildProcess process, std::string folder) : process_(std::move(process)), folder_(std::move(folder)) {}
  ChildProcess process_;
  std::string folder_;
  std::string socket_;
  std::string x_display_;
};

}  // namespace orvane::test_support
