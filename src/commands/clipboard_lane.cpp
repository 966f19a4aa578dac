#include "commands/clipboard_lane.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane::commands {

struct ClipboardLane::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool thread_started = false;
};

namespace {

void run_guarded(std::function<void()>& task) noexcept {
  try {
    task();
  } catch (...) {
    // The command answered its caller already or answers nothing; the lane
    // must go on with the next one, and the failure is not hidden.
    std::fputs("orvane: a clipboard command failed after answering\n", stderr);
  }
}

}  // namespace

ClipboardLane::ClipboardLane() : state_(new State) {}

ClipboardLane& ClipboardLane::shared() {
  static auto* lane = new ClipboardLane;
  return *lane;
}

void ClipboardLane::run(std::function<void()> task) {
  State& state = *state_;
  std::deque<std::function<void()>> no_thread;
  {
    std::lock_guard lock(state.mutex);
    state.tasks.push_back(std::move(task));
    if (!state.thread_started) {
      try {
        std::thread([&state]() noexcept {
          for (;;) {
            std::function<void()> next;
            {
              std::unique_lock lock(state.mutex);
              state.wake.wait(lock, [&] { return !state.tasks.empty(); });
              next = std::move(state.tasks.front());
              state.tasks.pop_front();
            }
            run_guarded(next);
          }
        }).detach();
        state.thread_started = true;
      } catch (...) {
        no_thread.swap(state.tasks);
      }
    }
  }
  // No thread could be started: what is queued runs here and now rather
  // than never.
  for (auto& queued : no_thread) run_guarded(queued);
  state.wake.notify_one();
}

}  // namespace orvane::commands
