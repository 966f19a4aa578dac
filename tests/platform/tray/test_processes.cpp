/*
 * Starts and reaps the real helper processes the platform tests need. spawn forks and execs a
 * command with a prepared argument list and environment, and ChildProcess later kills and reaps
 * it. start_xvfb and start_session_bus give the child the write end of a pipe and wait, through
 * read_line, for the single line it prints once it is ready. run_command polls a short command to
 * its exit, and pump_until drives the default GLib context, all against deadlines.
 */
#include "test_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

// The current environment, copied into each child's so the extra entries come on top of it.
extern char** environ;

namespace orvane::linux_tray::test {

namespace {

// Reads one line that the child writes to `fd`; empty on timeout or EOF.
std::string read_line(int fd, std::chrono::milliseconds deadline) {
  // Reads one byte at a time so nothing past the newline is taken from the pipe. Timeouts and poll
  // errors loop back to the deadline check.
  std::string line;
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The wait is at least 1 ms, so a deadline already passed never turns into a zero or negative
    // poll timeout.
    if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    // EOF or a read error: the writer is gone, so the partial line is returned.
    if (n <= 0) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return line;
}

}  // namespace

void ChildProcess::stop(int signal) {
  // A pid of zero or below means already stopped or forgotten; the destructor's later call relies
  // on this to do nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Reaped, so the pid may now belong to another process and must not be signalled again.
  pid_ = -1;
}

std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, int extra_fd,
                                    const std::vector<std::string>& extra_env) {
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_storage;
  for (char** e = environ; *e != nullptr; ++e) env_storage.emplace_back(*e);
  for (const auto& e : extra_env) env_storage.push_back(e);
  std::vector<char*> env;
  for (auto& e : env_storage) env.push_back(e.data());
  env.push_back(nullptr);
  // Taken before fork so the child can tell whether its parent died before the death signal was
  // armed.
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork for " + argv[0]);
  if (pid == 0) {
    // A test that crashes must not leave its servers running.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent is already gone, PR_SET_PDEATHSIG would never fire, so the child exits rather
    // than run orphaned.
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    // Only stdout is silenced; stderr stays visible in the test log.
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    if (extra_fd >= 0) {
      // Callers make the pipe with O_CLOEXEC. Clearing the flag only in the child keeps the fd
      // across this exec alone.
      const int flags = ::fcntl(extra_fd, F_GETFD);
      ::fcntl(extra_fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  return std::make_unique<ChildProcess>(pid);
}

XServer start_xvfb(const std::string& geometry) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  XServer server;
  server.process = spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"}, fds[1]);
  ::close(fds[1]);
  // The parent's copy of the write end is closed first, so a dying Xvfb gives EOF at once instead
  // of waiting the full 20 s. A line "5" becomes display ":5".
  const std::string number = read_line(fds[0], std::chrono::seconds(20));
  ::close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb hung: no display number within 20 s");
  server.display = ":" + number;
  return server;
}

SessionBus start_session_bus() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  SessionBus bus;
  bus.process = spawn(
      {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])}, fds[1]);
  ::close(fds[1]);
  // The whole first line the daemon writes is the bus address.
  bus.address = read_line(fds[0], std::chrono::seconds(20));
  ::close(fds[0]);
  if (bus.address.empty()) throw std::runtime_error("dbus-daemon hung: no address within 20 s");
  return bus;
}

void run_command(const std::vector<std::string>& argv, const std::string& display) {
  // Each command gets the caller's display on top of the inherited environment.
  auto child = spawn(argv, -1, {"DISPLAY=" + display});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t done = ::waitpid(child->pid(), &status, WNOHANG);
    if (done == child->pid()) {
      // Already reaped: keep the destructor from signalling a reused pid.
      child->forget();
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " failed";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // On timeout the child is still running; its destructor then sends signal 15 and reaps it.
  FAIL() << argv[0] << " hung";
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // Non-blocking with a short nap, so the deadline is always checked.
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

}  // namespace orvane::linux_tray::test
