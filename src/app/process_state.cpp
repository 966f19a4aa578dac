/*
 * Keeps the running clipboard monitor under a mutex, so stop_threads can move it out and stop it
 * outside that lock.
 */
#include "app/process_state.h"

#include <utility>

namespace orvane::app {

void ProcessState::keep_monitor(std::shared_ptr<clipboard::ClipboardMonitor> monitor) {
  std::lock_guard lock(threads_mutex_);
  monitor_ = std::move(monitor);
}

void ProcessState::stop_threads() {
  std::shared_ptr<clipboard::ClipboardMonitor> monitor;
  {
    std::lock_guard lock(threads_mutex_);
    monitor = std::move(monitor_);
  }
  if (monitor) monitor->stop();
}

}  // namespace orvane::app
