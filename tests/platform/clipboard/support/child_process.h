// Child processes for tests (Xvfb, xclip): started with posix_spawn, waited
// for with a deadline, and always killed by pid when their owner goes away.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace orvane::test_support {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadline_in(std::chrono::milliseconds span) { return std::chrono::steady_clock::now() + span; }

class ChildProcess {
 public:
  struct Pipes {
    bool stdin_pipe = false;
    bool stdout_pipe = false;
    // A pipe whose write end the child gets as this descriptor number.
    int extra_fd_in_child = -1;
  };

  static Result<ChildProcess> spawn(const std::vector<std::string>& argv, Pipes pipes);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  int stdin_fd() const { return stdin_fd_; }
  int stdout_fd() const { return stdout_fd_; }
  int extra_fd() const { return extra_fd_; }

  // Writes all of `data` to the child's stdin and closes it.
  Status feed_stdin(const std::string& data, Deadline deadline);
  // Everything the child writes to stdout until it closes it.
  Result<std::string> read_stdout(Deadline deadline);
  // The exit status, or an error saying the child hung.
  Result<int> wait(Deadline deadline);
  void kill();

 private:
  ChildProcess() = default;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int extra_fd_ = -1;
};

// Runs a command with `input` on stdin and returns what it printed.
Result<std::string> run_and_capture(const std::vector<std::string>& argv, const std::string& input, Deadline deadline);

// Kills every child still running (by pid); for the end of a test binary.
void kill_stray_children();

}  // namespace orvane::test_support
