// A stand-in desktop panel for end-to-end tests: owns the
// StatusNotifierWatcher name on the session bus, prints "ready", then prints
// each item that registers, until its standard input closes.
#include <poll.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "test_watcher.h"

int main() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus) {
    std::fprintf(stderr, "sni-test-watcher: DBUS_SESSION_BUS_ADDRESS is not set\n");
    return 2;
  }
  try {
    orvane::linux_tray::test::TestWatcher watcher(bus);
    std::printf("ready\n");
    std::fflush(stdout);
    size_t reported = 0;
    for (;;) {
      const auto registered = watcher.registered();
      for (; reported < registered.size(); ++reported) {
        std::printf("registered %s\n", registered[reported].c_str());
        std::fflush(stdout);
      }
      pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
      if (poll(&input, 1, 50) > 0) {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sni-test-watcher: %s\n", e.what());
    return 1;
  }
}
