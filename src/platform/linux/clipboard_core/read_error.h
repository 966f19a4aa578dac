// Why a clipboard read failed. The kind decides how long the failure may be
// remembered: a refusal stands until the owner changes, a timeout is worth
// retrying a little later, a lost connection or a read cut short not at all.
// `Rejected` is content we refuse ourselves (beyond a limit): worth a line
// in the log, and never worth asking for again.
#pragma once

#include <expected>
#include <string>

namespace orvane::clipboard_core {

struct ReadError {
  enum class Kind { Absent, Refused, TimedOut, ConnectionLost, Invalid, Aborted, Rejected };
  Kind kind;
  std::string message;
};

// Failures that reading again may mend.
inline bool is_transient(ReadError::Kind kind) {
  return kind == ReadError::Kind::TimedOut || kind == ReadError::Kind::ConnectionLost ||
         kind == ReadError::Kind::Aborted;
}

template <class T>
using ReadResult = std::expected<T, ReadError>;

inline std::unexpected<ReadError> read_failure(ReadError::Kind kind, std::string message) {
  return std::unexpected<ReadError>(ReadError{kind, std::move(message)});
}

}  // namespace orvane::clipboard_core
