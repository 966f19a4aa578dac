// One HTTP/1.1 request and its response as bytes: enough for a REST API on
// loopback (one request per connection, `Connection: close`).
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"

namespace orvane::syncthing {

struct HttpResponse {
  int status = 0;
  std::string body;
};

// The request's bytes. `body`, when not empty, is sent as JSON.
std::string format_request(std::string_view method, std::string_view target, std::string_view host,
                           std::string_view api_key, std::string_view body);

// A whole response as read until the server closed the connection: the
// status line, the headers, and the body by Content-Length, chunked, or up
// to the end. A response cut short is an error, not a shorter body.
Result<HttpResponse> parse_response(std::string_view raw);

}  // namespace orvane::syncthing
