/*
 * Sends one request over a plain TCP socket and reads until the server closes, all within one
 * deadline. exchange_bytes resolves host and port, tries the resolved addresses in turn with
 * non-blocking sockets, and calls wait_for whenever connect, send or recv would block. Socket and
 * AddrInfoFree release the descriptor and the address list on every return.
 */
#include "syncthing/loopback_http.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace orvane::syncthing {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on destruction; copying is deleted so it is closed once.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// Waits for `events` on the socket until the deadline; false on timeout.
Result<bool> wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // The time left is recomputed on each pass, so a poll interrupted by a signal resumes with
    // what remains of the same deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{.fd = fd, .events = events, .revents = 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return fail(fmt::format("poll: {}", std::strerror(errno)));
  }
}

}  // namespace

Result<std::string> exchange_bytes(const std::string& host, uint16_t port, const std::string& request,
                                   std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const std::string where = fmt::format("{}:{}", host, port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is given as digits, so no service-name lookup is done.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return fail(fmt::format("cannot resolve {}: {}", host, ::gai_strerror(rc)));
  }
  const std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);

  std::string last_error = "no address";
  // A socket, connect or SO_ERROR failure moves on to the next address and keeps its message for
  // the final error; a timeout, or a send or receive failure, ends the whole call.
  for (const addrinfo* at = addresses.get(); at; at = at->ai_next) {
    Socket sock(::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol));
    if (sock.fd() < 0) {
      last_error = std::strerror(errno);
      continue;
    }
    // A non-blocking connect usually reports EINPROGRESS; writability marks it finished and
    // SO_ERROR tells whether it succeeded.
    if (::connect(sock.fd(), at->ai_addr, at->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        last_error = std::strerror(errno);
        continue;
      }
      auto ready = wait_for(sock.fd(), POLLOUT, deadline);
      if (!ready) return fail(ready.error());
      if (!*ready) return fail(fmt::format("Syncthing did not accept a connection at {} in time", where));
      int so_error = 0;
      socklen_t len = sizeof so_error;
      ::getsockopt(sock.fd(), SOL_SOCKET, SO_ERROR, &so_error, &len);
      if (so_error != 0) {
        last_error = std::strerror(so_error);
        continue;
      }
    }
    size_t sent = 0;
    while (sent < request.size()) {
      // MSG_NOSIGNAL makes a peer that closed give an error return instead of SIGPIPE.
      const ssize_t n = ::send(sock.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        auto ready = wait_for(sock.fd(), POLLOUT, deadline);
        if (!ready) return fail(ready.error());
        if (!*ready) return fail(fmt::format("Syncthing at {} did not take the request in time", where));
        continue;
      }
      return fail(fmt::format("sending to Syncthing at {}: {}", where, std::strerror(errno)));
    }
    std::string response;
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(sock.fd(), buffer, sizeof buffer, 0);
      if (n > 0) {
        response.append(buffer, static_cast<size_t>(n));
        continue;
      }
      // A zero-byte read means the server closed, so the bytes gathered so far are the whole
      // response.
      if (n == 0) return response;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        auto ready = wait_for(sock.fd(), POLLIN, deadline);
        if (!ready) return fail(ready.error());
        if (!*ready) return fail(fmt::format("Syncthing at {} did not answer in time", where));
        continue;
      }
      return fail(fmt::format("reading from Syncthing at {}: {}", where, std::strerror(errno)));
    }
  }
  return fail(fmt::format("Syncthing is not running (nothing answers at {}: {})", where, last_error));
}

}  // namespace orvane::syncthing
