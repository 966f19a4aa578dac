// Where the copy commands run: one thread of their own, apart from the
// worker pool that also carries the page's SQL. A clipboard that keeps a
// command waiting (a slow owner, a frozen X server) then holds up the next
// copy at most, never the history.
#pragma once

#include <functional>

namespace orvane::commands {

class ClipboardLane {
 public:
  // Runs `task` after every task given before it, on the lane's thread.
  // Nothing a task throws leaves the thread. Should no thread be available
  // the task runs on the caller's thread instead of being dropped.
  void run(std::function<void()> task);

  // The one lane of the process, started on first use and never stopped
  // (its thread may sit in a call that never returns).
  static ClipboardLane& shared();

 private:
  struct State;
  ClipboardLane();
  State* state_;  // owned by the thread for the life of the process
};

}  // namespace orvane::commands
