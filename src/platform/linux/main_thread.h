// Carrying work over to the GTK main thread.
#pragma once

#include <functional>
#include <future>

namespace orvane::platform {

// Queues work for the main loop; returns at once, even on the main thread, so
// the work runs later, outside the current callback. Works posted from one
// thread run in the order they were posted. What the work throws is reported
// on stderr and goes no further.
void post_to_main(std::function<void()> work);

// Must be called once from the main thread before any other use.
void remember_main_thread();
bool on_main_thread();

// Runs work on the main thread and waits for its result. On the main thread
// it simply runs it.
template <class F>
auto call_on_main(F&& work) -> decltype(work()) {
  if (on_main_thread()) return work();
  using R = decltype(work());
  std::packaged_task<R()> task(std::forward<F>(work));
  auto result = task.get_future();
  post_to_main([&task] { task(); });
  return result.get();
}

}  // namespace orvane::platform
