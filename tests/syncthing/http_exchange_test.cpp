#include "syncthing/http_exchange.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "syncthing/loopback_http.h"

namespace orvane::syncthing {
namespace {

struct ResponseCase {
  const char* name;
  std::string raw;
  int status;  // 0: an error is expected
  std::string body_or_error;
};

TEST(HttpExchange, ReadsResponsesByLengthChunksOrCloseAndRefusesCutOnes) {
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
  EXPECT_EQ(format_request("GET", "/rest/system/status", "127.0.0.1", "K", ""),
            "GET /rest/system/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-API-Key: K\r\nAccept: application/json\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(format_request("POST", "/rest/config/folders", "::1", "K", R"({"a":1})"),
            "POST /rest/config/folders HTTP/1.1\r\nHost: [::1]\r\nX-API-Key: K\r\nAccept: application/json\r\n"
            "Connection: close\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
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

  const auto got = exchange_bytes("127.0.0.1", port, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find("Syncthing is not running"), std::string::npos) << got.error();
  EXPECT_NE(got.error().find("127.0.0.1:" + std::to_string(port)), std::string::npos) << got.error();
}

}  // namespace
}  // namespace orvane::syncthing
