// A private X server for one test binary: Xvfb picks a free display itself
// (-displayfd) and is killed by its pid at the end.
#pragma once

#include <memory>
#include <string>

#include "shell/result.h"
#include "support/child_process.h"

namespace orvane::test_support {

class XvfbServer {
 public:
  // Starts the server and points $DISPLAY at it.
  static Result<std::unique_ptr<XvfbServer>> start();
  const std::string& display() const { return display_; }
  pid_t pid() const { return process_.pid(); }

 private:
  explicit XvfbServer(ChildProcess process) : process_(std::move(process)) {}
  ChildProcess process_;
  std::string display_;
};

}  // namespace orvane::test_support
