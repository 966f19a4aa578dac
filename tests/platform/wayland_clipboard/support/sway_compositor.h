// A private, headless sway for tests: the real data-control protocol with no
// screen. sway refuses to run as root, so under root it runs as `nobody` in a
// runtime folder of its own; the process is killed by pid when the owner goes.
#pragma once

#include <memory>
#include <string>

#include "shell/result.h"
#include "support/child_process.h"

namespace orvane::test_support {

class SwayCompositor {
 public:
  static Result<std::unique_ptr<SwayCompositor>> start();
  ~SwayCompositor();

  // The absolute path of its socket, usable as WAYLAND_DISPLAY.
  const std::string& socket() const { return socket_; }

 private:
  SwayCompositor(ChildProcess process, std::string folder) : process_(std::move(process)), folder_(std::move(folder)) {}
  ChildProcess process_;
  std::string folder_;
  std::string socket_;
};

}  // namespace orvane::test_support
