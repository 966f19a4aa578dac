// xclip as the other application on the clipboard.
#pragma once

#include <memory>
#include <string>

#include "shell/result.h"
#include "support/child_process.h"

namespace orvane::test_support {

// xclip holding `data` as `target` on CLIPBOARD. Run in the foreground so
// its pid is known; killed when this goes away.
class XclipOwner {
 public:
  static Result<std::unique_ptr<XclipOwner>> start(const std::string& data, const std::string& target = "UTF8_STRING");
  pid_t pid() const { return process_.pid(); }

 private:
  explicit XclipOwner(ChildProcess process) : process_(std::move(process)) {}
  ChildProcess process_;
};

// What `xclip -o` prints for `target`.
Result<std::string> xclip_read(const std::string& target, Deadline deadline);

}  // namespace orvane::test_support
