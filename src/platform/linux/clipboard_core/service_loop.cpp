/*
 * Runs a single service thread that drains the task queue in batches and then polls the eventfd
 * plus the client's descriptors until one is ready or the client's wake time comes. submit()
 * pushes a task under the mutex and writes the eventfd. The heartbeat is refreshed before each
 * task and after each batch, and callers read it to decide whether the thread hung.
 */
#include "platform/linux/clipboard_core/service_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvane::clipboard_core {

ServiceLoop::ServiceLoop(std::chrono::milliseconds hung_after) : hung_after_(hung_after) {}

ServiceLoop::~ServiceLoop() {
  stop();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

Status ServiceLoop::start(Client& client) {
  // Non-blocking, so the draining read after poll() never stalls when nothing was written.
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return fail(std::string("cannot create an eventfd: ") + std::strerror(errno));
  // Sets a fresh heartbeat before the thread exists, so an early call is not judged against zero.
  alive();
  try {
    thread_ = std::thread([this, &client] { run(client); });
  } catch (const std::system_error& error) {
    return fail(std::string("cannot start the clipboard thread: ") + error.what());
  }
  return {};
}

void ServiceLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  // Joining from the service thread itself would deadlock, so that case only marks the loop
  // stopping.
  if (thread_.joinable() && !on_service_thread()) thread_.join();
  std::lock_guard lock(mutex_);
  // Dropping the queued tasks destroys their promises, and each waiting call() gets "stopped".
  tasks_.clear();
}

void ServiceLoop::alive() { heartbeat_.store(Clock::now().time_since_epoch().count()); }

bool ServiceLoop::hung_since(Clock::time_point submitted) const {
  // While a Busy guard is held, the thread counts as never hung.
  if (busy_.load() > 0) return false;
  const Clock::time_point heartbeat{Clock::duration(heartbeat_.load())};
  // The later of heartbeat and submission counts, so a task sent after a long idle spell is not
  // judged by an old heartbeat.
  return Clock::now() - std::max(heartbeat, submitted) > hung_after_;
}

void ServiceLoop::wake() {
  if (wake_fd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void ServiceLoop::submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // the dropped promise tells the caller
    tasks_.push_back(std::move(task));
  }
  wake();
}

void ServiceLoop::run(Client& client) {
  for (;;) {
    std::deque<Task> batch;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Takes the whole queue under the lock, so tasks run unlocked and new submissions go to the
      // next round.
      batch.swap(tasks_);
    }
    for (auto& task : batch) {
      alive();
      task();
    }
    alive();
    int timeout_ms = -1;
    std::vector<pollfd> descriptors;
    try {
      descriptors.push_back({wake_fd_, POLLIN, 0});
      client.between_tasks();
      for (const pollfd& watched : client.watched_fds()) {
        if (watched.fd >= 0) descriptors.push_back(watched);
      }
      if (auto at = client.wake_at()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
        // Capped at one minute; a past deadline gives 0, which is an immediate poll.
        timeout_ms = static_cast<int>(std::clamp<long>(left.count(), 0, 60'000));
      }
    } catch (...) {
      // Nothing may escape the thread; the next round tries again.
      timeout_ms = 100;
    }
    ::poll(descriptors.data(), descriptors.size(), timeout_ms);
    uint64_t count = 0;
    // Reading an eventfd resets its counter to zero, so several wakes collapse into one.
    [[maybe_unused]] const auto got = ::read(wake_fd_, &count, sizeof count);
  }
}

}  // namespace orvane::clipboard_core
