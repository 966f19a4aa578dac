// Errors as values: every platform operation answers a value or a message.
#pragma once

#include <expected>
#include <string>

namespace orvane {

template <class T>
using Result = std::expected<T, std::string>;

// An operation that yields nothing but can fail with a message.
using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace orvane
