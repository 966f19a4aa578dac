// A minimal org.kde.StatusNotifierWatcher, on a thread and bus connection of
// its own, that records which items register. It stands in for the desktop
// panel's watcher.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvane::linux_tray::test {

class TestWatcher {
 public:
  // Owns the watcher name on the bus at `bus_address`; throws when it cannot.
  explicit TestWatcher(const std::string& bus_address);
  // Gives up the name and stops the thread.
  ~TestWatcher();

  // The service names passed to RegisterStatusNotifierItem, in order.
  std::vector<std::string> registered() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orvane::linux_tray::test
