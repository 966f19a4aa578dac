// Why a clipboard read failed. The kind decides how long the failure may be
// remembered: a refusal stands until the owner changes, a timeout is worth
// retrying a little later, a lost connection not at all.
#pragma once

#include <expected>
#include <string>

namespace orvane::x11_clipboard {

struct ReadError {
  enum class Kind { Absent, Refused, TimedOut, ConnectionLost, Invalid };
  Kind kind;
  std::string message;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

inline std::unexpected<ReadError> read_failure(ReadError::Kind kind, std::string message) {
  return std::unexpected<ReadError>(ReadError{kind, std::move(message)});
}

}  // namespace orvane::x11_clipboard
