// A thread that runs submitted tasks one at a time and, between them, lets
// its owner watch its descriptors (the X connection; the compositor
// connection and the pipes of answers being written). Callers wait for
// their task's result as long as the thread shows signs of life, so a
// service stuck for good fails its callers instead of hanging them.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/clipboard_core/clock.h"
#include "shell/result.h"

namespace orvane::clipboard_core {

class ServiceLoop {
 public:
  class Client {
   public:
    virtual ~Client() = default;
    // Runs on the service thread after each batch of tasks and each wake-up.
    virtual void between_tasks() = 0;
    // The descriptors to wait on (events as for poll()); and when to wake up
    // regardless. between_tasks() handles whatever woke the thread.
    virtual std::vector<pollfd> watched_fds() = 0;
    virtual std::optional<Clock::time_point> wake_at() = 0;
  };

  // `hung_after`: how long the thread may show no sign of life before a
  // waiting caller gives up.
  explicit ServiceLoop(std::chrono::milliseconds hung_after);
  ~ServiceLoop();
  ServiceLoop(const ServiceLoop&) = delete;
  ServiceLoop& operator=(const ServiceLoop&) = delete;

  // Starts the thread; `client` must outlive stop().
  Status start(Client& client);
  // Ends and joins the thread; tasks not yet run are dropped.
  void stop();

  // Marks the thread as alive; called while long work makes progress.
  void alive();

  // Held around long work that cannot report progress but surely ends (a
  // large image being decoded), so callers wait for it instead of calling
  // the service hung. Never held around a wait on the X server.
  class Busy {
   public:
    explicit Busy(ServiceLoop& loop) : loop_(loop) { loop_.busy_.fetch_add(1); }
    ~Busy() {
      loop_.alive();
      loop_.busy_.fetch_sub(1);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    ServiceLoop& loop_;
  };

  // Runs `work` on the service thread and returns its result.
  template <class T>
  Result<T> call(std::move_only_function<Result<T>()> work);

  bool on_service_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  using Task = std::move_only_function<void()>;
  void run(Client& client);
  void wake();
  void submit(Task task);
  bool hung_since(Clock::time_point submitted) const;

  std::chrono::milliseconds hung_after_;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::atomic<Clock::rep> heartbeat_{0};
  std::atomic<int> busy_{0};
  std::thread thread_;
};

template <class T>
Result<T> ServiceLoop::call(std::move_only_function<Result<T>()> work) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto future = promise->get_future();
  const auto submitted = Clock::now();
  submit([promise, work = std::move(work)]() mutable {
    try {
      promise->set_value(work());
    } catch (const std::exception& error) {
      promise->set_value(fail(std::string("the clipboard service failed: ") + error.what()));
    } catch (...) {
      promise->set_value(fail("the clipboard service failed"));
    }
  });
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (hung_since(submitted)) return fail("the clipboard service hung");
  }
  try {
    return future.get();
  } catch (const std::future_error&) {
    return fail("the clipboard service stopped");
  }
}

}  // namespace orvane::clipboard_core
