/*
 * Starts Xvfb on a display it picks itself, reads the chosen number from a pipe, and exports it as
 * DISPLAY for every later connection in the process.
 */
#include "support/xvfb_server.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace orvane::test_support {

Result<std::unique_ptr<XvfbServer>> XvfbServer::start() {
  constexpr int kDisplayFd = 3;
  auto process = ChildProcess::spawn(
      {"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x800x24"},
      {.extra_fd_in_child = kDisplayFd});
  if (!process) return std::unexpected(process.error());
  std::unique_ptr<XvfbServer> server(new XvfbServer(std::move(*process)));

  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = deadline_in(std::chrono::seconds(20));
  while (number.empty() || number.back() != '\n') {
    pollfd descriptor{server->process_.extra_fd(), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The remaining time is recomputed for each byte, so the 20 s bound covers the whole
    // handshake.
    if (left <= 0 || ::poll(&descriptor, 1, static_cast<int>(left)) <= 0) return fail("hung: Xvfb did not start");
    char c = 0;
    // A read of 0 bytes means the pipe closed before a newline came.
    if (::read(server->process_.extra_fd(), &c, 1) != 1) return fail("Xvfb exited before it was ready");
    number.push_back(c);
  }
  number.pop_back();
  // If Xvfb wrote 1 followed by a newline, display_ becomes ":1".
  server->display_ = ":" + number;
  ::setenv("DISPLAY", server->display_.c_str(), 1);
  return server;
}

}  // namespace orvane::test_support
