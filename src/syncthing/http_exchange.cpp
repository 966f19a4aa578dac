/*
 * Builds one HTTP/1.1 request as bytes and parses a complete response read until the server
 * closed. format_request always asks the server to close the connection. parse_response splits the
 * head from the body, reads the status code and the two headers that shape the body, then takes
 * the body by chunked encoding first, Content-Length second, else every remaining byte.
 */
#include "syncthing/http_exchange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include <fmt/format.h>

namespace orvane::syncthing {
namespace {

// ASCII case-insensitive equality, as header names and the "chunked" value need.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A trailing '\r' is dropped too, along with spaces and tabs.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Each chunk is a hex size line, the data and a CRLF: "1a\r\n", then 26 bytes, then "\r\n". The
// zero-size chunk ends the body, and anything after it, such as trailers, is ignored.
Result<std::string> dechunk(std::string_view data) {
  std::string body;
  for (;;) {
    const auto line_end = data.find("\r\n");
    if (line_end == std::string_view::npos) return fail("the response ended inside a chunk header");
    std::string_view size_text = data.substr(0, line_end);
    size_text = size_text.substr(0, size_text.find(';'));  // chunk extensions
    size_text = trimmed(size_text);
    size_t size = 0;
    const auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
    if (error != std::errc{} || end != size_text.data() + size_text.size()) {
      return fail("the response has a malformed chunk size");
    }
    data.remove_prefix(line_end + 2);
    if (size == 0) return body;
    if (data.size() < size + 2) return fail("the response ended inside a chunk");
    body.append(data.substr(0, size));
    // Skips the chunk's data and the two bytes after it.
    data.remove_prefix(size + 2);
  }
}

}  // namespace

std::string format_request(std::string_view method, std::string_view target, std::string_view host,
                           std::string_view api_key, std::string_view body) {
  // An IPv6 literal goes in brackets in the Host header.
  const bool v6 = host.find(':') != std::string_view::npos;
  std::string request = fmt::format(
      "{} {} HTTP/1.1\r\nHost: {}{}{}\r\nX-API-Key: {}\r\nAccept: application/json\r\nConnection: close\r\n", method,
      target, v6 ? "[" : "", host, v6 ? "]" : "", api_key);
  // Methods that carry a body send a Content-Length even when it is 0.
  if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
    request += fmt::format("Content-Type: application/json\r\nContent-Length: {}\r\n", body.size());
  }
  request += "\r\n";
  request.append(body);
  return request;
}

Result<HttpResponse> parse_response(std::string_view raw) {
  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string_view::npos) {
    return fail(raw.empty() ? "the connection closed without a response" : "the response ended inside its headers");
  }
  std::string_view head = raw.substr(0, head_end);
  const std::string_view data = raw.substr(head_end + 4);

  const auto status_end = head.find("\r\n");
  const std::string_view status_line = head.substr(0, status_end);
  // In "HTTP/1.1 200 OK" the space is at index 8 and the code at 9 to 11; the minimum size of 12
  // keeps that slice in range.
  if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ') {
    return fail("the answer is not HTTP");
  }
  HttpResponse response;
  const auto [end, error] = std::from_chars(status_line.data() + 9, status_line.data() + 12, response.status);
  if (error != std::errc{} || end != status_line.data() + 12) return fail("the answer is not HTTP");

  std::optional<size_t> length;
  bool chunked = false;
  head.remove_prefix(status_end == std::string_view::npos ? head.size() : status_end + 2);
  while (!head.empty()) {
    const auto line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    head.remove_prefix(line_end == std::string_view::npos ? head.size() : line_end + 2);
    const auto colon = line.find(':');
    // Lines without a colon are skipped; a repeated Content-Length keeps the last value.
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (same_name(name, "Content-Length")) {
      size_t n = 0;
      const auto [e, err] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (err != std::errc{} || e != value.data() + value.size()) return fail("the response has a malformed length");
      length = n;
    } else if (same_name(name, "Transfer-Encoding") && same_name(value, "chunked")) {
      chunked = true;
    }
  }
  // Chunked encoding wins over Content-Length when both appear.
  if (chunked) {
    auto body = dechunk(data);
    if (!body) return fail(body.error());
    response.body = std::move(*body);
  } else if (length) {
    // Bytes past the stated length are dropped.
    if (data.size() < *length) return fail("the response ended before its body did");
    response.body = std::string(data.substr(0, *length));
  } else {
    response.body = std::string(data);
  }
  return response;
}

}  // namespace orvane::syncthing
