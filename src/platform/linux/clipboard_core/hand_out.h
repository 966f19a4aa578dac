// The caller's own copy of what a service read.
#pragma once

#include <memory>

#include "platform/linux/clipboard_core/read_error.h"
#include "shell/result.h"

namespace orvane::clipboard_core {

// When nothing else holds the value (a large content the cache let go of) it
// is moved out instead of copied, so a 100 MB text never exists twice here.
// Only objects the reads made themselves, never const, can be alone like
// that: what we own is always held by the service as well.
template <class T>
Result<T> hand_out(ReadResult<std::shared_ptr<const T>> value) {
  if (!value) return fail(value.error().message);
  if (value->use_count() == 1) return std::move(const_cast<T&>(**value));
  return **value;
}

}  // namespace orvane::clipboard_core
