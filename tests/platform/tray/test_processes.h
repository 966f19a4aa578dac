// Real servers for the platform tests: an Xvfb on a display it picks itself,
// a private session bus, and short helper commands, each with a deadline so a
// stuck one fails the test as "hung" instead of stalling the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::linux_tray::test {

// A child process that is killed (by its pid) and reaped when this goes.
class ChildProcess {
 public:
  ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() { stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }
  void stop(int signal = 15);
  // The process has been reaped elsewhere; never signal its pid again.
  void forget() { pid_ = -1; }

 private:
  pid_t pid_;
};

// Starts `argv` with `extra_fd` (if >= 0) left open in the child.
std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, int extra_fd = -1,
                                    const std::vector<std::string>& extra_env = {});

// Xvfb -displayfd: the server writes its display number once it is ready.
struct XServer {
  std::unique_ptr<ChildProcess> process;
  std::string display;  // ":N"
};
XServer start_xvfb(const std::string& geometry = "1280x800x24");

// dbus-daemon --session, printing its address once it listens.
struct SessionBus {
  std::unique_ptr<ChildProcess> process;
  std::string address;
};
SessionBus start_session_bus();

// Runs a command to completion with DISPLAY set; fails the test on a non-zero
// exit, and as "hung" after 20 s.
void run_command(const std::vector<std::string>& argv, const std::string& display);

// Iterates the default main context until `done` or the deadline; returns
// whether `done` became true.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace orvane::linux_tray::test
