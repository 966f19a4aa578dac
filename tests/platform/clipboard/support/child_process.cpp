/*
 * Runs helper programs for the clipboard tests with optional pipes on stdin, stdout and one extra
 * descriptor, bounding each wait by a deadline. ChildProcess holds the pid and the parent's pipe
 * ends, and its destructor kills and reaps the child and closes them. Each started pid also goes
 * into a mutex-guarded registry, so kill_stray_children can reap whatever is still running. The
 * intended order is spawn, then feed_stdin and read_stdout, then wait; run_and_capture does all of
 * that and treats a nonzero exit as failure.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

extern char** environ;

namespace orvane::test_support {
namespace {

// Function-local statics are created on first call, so the registry needs no setup before the
// first spawn.
std::mutex& live_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<pid_t>& live_pids() {
  static std::vector<pid_t> pids;
  return pids;
}

// A past deadline is clamped to 0 so poll returns at once and reports a timeout; a negative value
// would make poll block with no limit.
int milliseconds_left(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long>(0, left.count()));
}

// Resetting fd to -1 makes a second close of the same variable do nothing.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Result<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv, Pipes pipes) {
  // -1 marks an end that was not created, and close_fd skips those.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, extra[2] = {-1, -1};
  // O_CLOEXEC keeps the parent's ends out of the child, while dup2 onto 0, 1 or the extra slot
  // gives the child copies without that flag.
  if (pipes.stdin_pipe && ::pipe2(in, O_CLOEXEC) != 0) return fail("pipe failed");
  if (pipes.stdout_pipe && ::pipe2(out, O_CLOEXEC) != 0) return fail("pipe failed");
  if (pipes.extra_fd_in_child >= 0 && ::pipe2(extra, O_CLOEXEC) != 0) return fail("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipes.stdin_pipe) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (pipes.stdout_pipe) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // stderr always goes to /dev/null, so nothing the helper writes there reaches the test output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (pipes.extra_fd_in_child >= 0) posix_spawn_file_actions_adddup2(&actions, extra[1], pipes.extra_fd_in_child);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp searches PATH for args[0] and returns an error number instead of setting errno,
  // hence strerror(rc).
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  ChildProcess child;
  // Closing the child's ends here lets read_stdout see end of file once the child is done writing.
  // The parent's ends are stored in child before the rc check, so its destructor closes them on
  // the failure return.
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(extra[1]);
  child.stdin_fd_ = in[1];
  child.stdout_fd_ = out[0];
  child.extra_fd_ = extra[0];
  if (rc != 0) return fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  child.pid_ = pid;
  // A pid is registered only after a successful start.
  std::lock_guard lock(live_mutex());
  live_pids().push_back(pid);
  return child;
}

// Leaves the source holding -1 everywhere, so its destructor neither kills nor closes anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdin_fd_(std::exchange(other.stdin_fd_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      extra_fd_(std::exchange(other.extra_fd_, -1)) {}

ChildProcess::~ChildProcess() {
  kill();
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  close_fd(extra_fd_);
}

// SIGKILL and then a blocking waitpid reap the child so no zombie is left; clearing pid_ makes a
// second call do nothing.
void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  std::lock_guard lock(live_mutex());
  std::erase(live_pids(), pid_);
  pid_ = -1;
}

// Writes may be partial, so the loop advances by what each one took; on success stdin is closed,
// so the child sees end of input.
Status ChildProcess::feed_stdin(const std::string& data, Deadline deadline) {
  size_t written = 0;
  while (written < data.size()) {
    pollfd descriptor{stdin_fd_, POLLOUT, 0};
    const int ready = ::poll(&descriptor, 1, milliseconds_left(deadline));
    if (ready == 0) return fail("hung: the child did not take its input");
    if (ready < 0 && errno != EINTR) return fail("poll failed");
    const ssize_t n = ::write(stdin_fd_, data.data() + written, data.size() - written);
    if (n < 0 && errno != EINTR && errno != EAGAIN) return fail("writing to the child failed");
    if (n > 0) written += static_cast<size_t>(n);
  }
  close_fd(stdin_fd_);
  return {};
}

Result<std::string> ChildProcess::read_stdout(Deadline deadline) {
  std::string output;
  // Each read takes up to 1 << 16 = 65536 bytes.
  char buffer[1 << 16];
  for (;;) {
    pollfd descriptor{stdout_fd_, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, milliseconds_left(deadline));
    if (ready == 0) return fail("hung: the child's output did not end");
    if (ready < 0 && errno != EINTR) return fail("poll failed");
    const ssize_t n = ::read(stdout_fd_, buffer, sizeof buffer);
    // A zero-byte read means every write end is closed, so the output is complete.
    if (n == 0) return output;
    if (n < 0 && errno != EINTR && errno != EAGAIN) return fail("reading from the child failed");
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
  }
}

// Checks with WNOHANG every 5 ms until the child is reaped or the deadline passes; a death by
// signal maps to 128 plus its number, so SIGKILL gives 137.
Result<int> ChildProcess::wait(Deadline deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      std::lock_guard lock(live_mutex());
      std::erase(live_pids(), pid_);
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return fail("hung: the child did not exit");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Result<std::string> run_and_capture(const std::vector<std::string>& argv, const std::string& input, Deadline deadline) {
  auto child = ChildProcess::spawn(argv, {.stdin_pipe = true, .stdout_pipe = true});
  if (!child) return std::unexpected(child.error());
  // Feed and read at once so a child that answers while reading cannot
  // block on a full pipe.
  Status fed;
  // fed is written by the feeder thread and read only after join.
  std::thread feeder([&] { fed = child->feed_stdin(input, deadline); });
  auto output = child->read_stdout(deadline);
  feeder.join();
  if (!fed) return std::unexpected(fed.error());
  if (!output) return output;
  // Waiting starts only after the output reached end of file.
  auto status = child->wait(deadline);
  if (!status) return std::unexpected(status.error());
  if (*status != 0) return fail(argv[0] + " exited with code " + std::to_string(*status));
  return output;
}

// The list is swapped out under the lock, so kill and the blocking waitpid run without holding it;
// the registry is left empty.
void kill_stray_children() {
  std::vector<pid_t> pids;
  {
    std::lock_guard lock(live_mutex());
    pids.swap(live_pids());
  }
  for (pid_t pid : pids) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace orvane::test_support
