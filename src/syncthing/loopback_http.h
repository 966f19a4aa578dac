// Sends one HTTP request to a local server and reads the whole response,
// within a deadline. Plain sockets: the REST API of a local Syncthing needs
// nothing more.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "shell/result.h"

namespace orvane::syncthing {

// Connects to host:port, writes `request`, reads until the server closes.
// Errors in words: nothing answering, a timeout, a broken connection.
Result<std::string> exchange_bytes(const std::string& host, uint16_t port, const std::string& request,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace orvane::syncthing
