/*
 * Tests the HTTP/1.1 handling used to talk to Syncthing on loopback. parse_response turns raw
 * bytes into a status and body, format_request builds request text, and exchange_bytes sends a
 * request and collects the reply. The parsing cases need no sockets. The LoopbackHttp tests use
 * OneShotServer, which accepts one connection on a free loopback port in its own thread, reads the
 * request head and hands the socket to a callback the test supplies. Its destructor joins that
 * thread, so leaving a server's scope waits for the callback to return.
 */
#include "syncthing/http_exchange.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "syncthing/loopback_http.h"

#include <functional>
#include <future>
#include <thread>

namespace orvane::syncthing {
namespace {

// Frames data as one chunk of chunked encoding: hex size, CRLF, data, CRLF. For 100000 bytes the
// prefix is "186a0\r\n".
std::string fmt_chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

struct ResponseCase {
  const char* name;
  std::string raw;
  // A status of 0 marks an error case; body_or_error then holds a fragment the error must contain.
  int status;  // 0: an error is expected
  std::string body_or_error;
};

TEST(HttpExchange, ReadsResponsesByLengthChunksOrCloseAndRefusesCutOnes) {
  // Expected behaviour: the header name matches regardless of case, bytes past Content-Length are
  // dropped, the chunk extension ";x=y" is ignored, and with neither a length nor chunking the
  // body runs to the end of the bytes. A 204 with nothing after the headers yields an empty body.
  const ResponseCase cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"length, more bytes after", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", 200, "he"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n",
       200, "hello world"},
      {"to the end", "HTTP/1.0 403 Forbidden\r\nX: y\r\n\r\nCSRF Error\n", 403, "CSRF Error\n"},
      {"empty body", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"cut body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", 0, "ended before its body"},
      {"cut chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 0, "inside a chunk"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0, "chunk size"},
      {"cut headers", "HTTP/1.1 200 OK\r\nContent-Len", 0, "inside its headers"},
      {"nothing", "", 0, "without a response"},
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n", 0, "not HTTP"},
      {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n", 0, "malformed length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_response(c.raw);
    if (c.status) {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(got->status, c.status);
      EXPECT_EQ(got->body, c.body_or_error);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().find(c.body_or_error), std::string::npos) << got.error();
    }
  }
}

TEST(HttpExchange, RequestsCarryTheKeyAndCloseAndAJsonBodyWithItsLength) {
  // A GET with an empty body has no Content-Type or Content-Length. A POST adds both, 7 being the
  // byte length of {"a":1}, and an IPv6 host is bracketed in the Host header.
  EXPECT_EQ(format_request("GET", "/rest/system/status", "127.0.0.1", "K", ""),
            "GET /rest/system/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-API-Key: K\r\nAccept: application/json\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(format_request("POST", "/rest/config/folders", "::1", "K", R"({"a":1})"),
            "POST /rest/config/folders HTTP/1.1\r\nHost: [::1]\r\nX-API-Key: K\r\nAccept: application/json\r\n"
            "Connection: close\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
}

// A one-connection server on loopback: reads the request's head, then does
// what `serve` says with the connection.
class OneShotServer {
 public:
  explicit OneShotServer(std::function<void(int fd, const std::string& request)> serve) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address is zeroed, so port 0 lets the kernel pick a free port; getsockname then reads
    // that port back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // A backlog of 1 is enough, since exactly one client is expected.
    EXPECT_EQ(::listen(listener_, 1), 0);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, serve = std::move(serve)] {
      // accept blocks until a client connects, so every server must receive a connection before it
      // is destroyed, or the join in the destructor never returns.
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char buffer[4096];
      // Reads until the blank line that ends the headers, or until the peer closes or fails. Any
      // body bytes that arrive together with the head stay in request.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      // Closing the socket after serve returns is what ends the stream for the client.
      serve(fd, request);
      ::close(fd);
    });
  }
  ~OneShotServer() {
    thread_.join();
    ::close(listener_);
  }
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

void send_text(int fd, std::string_view text) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. The assert
  // requires all bytes to go out in one call.
  ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

TEST(LoopbackHttp, ReadsAResponseSentInPiecesUntilTheServerCloses) {
  std::string seen;
  // The 100000-byte body goes out as its own send after the headers, so the client has to gather
  // the reply over several reads.
  std::string big(100000, 'x');
  {
    OneShotServer server([&](int fd, const std::string& request) {
      seen = request;
      send_text(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      send_text(fd, fmt_chunk(big));
      send_text(fd, "0\r\n\r\n");
    });
    const auto raw = exchange_bytes("127.0.0.1", server.port(),
                                    format_request("GET", "/rest/system/status", "127.0.0.1", "KEY", ""));
    ASSERT_TRUE(raw.has_value()) << raw.error();
    const auto response = parse_response(*raw);
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, big);
  }
  // seen is written on the server thread; it is read only here, after the server's destructor has
  // joined that thread.
  EXPECT_TRUE(seen.starts_with("GET /rest/system/status HTTP/1.1\r\n")) << seen;
  EXPECT_NE(seen.find("X-API-Key: KEY\r\n"), std::string::npos) << seen;
}

TEST(LoopbackHttp, AServerThatNeverAnswersIsGivenUpOnWithinTheLimit) {
  std::promise<void> client_done;
  auto done = client_done.get_future();
  // The callback holds the connection open without answering until the client has given up, and
  // exchange_bytes is given 300 ms to wait.
  OneShotServer server([&](int, const std::string&) { done.wait(); });
  const auto raw = exchange_bytes("127.0.0.1", server.port(), "GET / HTTP/1.1\r\n\r\n", std::chrono::milliseconds(300));
  // Releases the callback; without this, the server's destructor would wait on it forever.
  client_done.set_value();
  ASSERT_FALSE(raw.has_value());
  EXPECT_NE(raw.error().find("did not answer in time"), std::string::npos) << raw.error();
}

TEST(LoopbackHttp, NothingListeningIsSaidAsSyncthingNotRunning) {
  // A port that was just free and is closed again.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const uint16_t port = ntohs(address.sin_port);
  ::close(fd);

  // The socket was bound but never listened on before being closed, so the connect is refused. The
  // error must say Syncthing is not running and give host:port.
  const auto got = exchange_bytes("127.0.0.1", port, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find("Syncthing is not running"), std::string::npos) << got.error();
  EXPECT_NE(got.error().find("127.0.0.1:" + std::to_string(port)), std::string::npos) << got.error();
}

}  // namespace
}  // namespace orvane::syncthing
