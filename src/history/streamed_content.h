// Storing a content larger than is sensible to hold twice: SQLite copies a
// bound text into the row it builds, so a 200 MiB text held by the caller
// would cost 400 MiB at the insert alone. Instead the row is made with a
// placeholder of the right length that costs no memory, and the content is
// then written into it piece by piece (sqlite3_blob_write works on text
// columns and keeps the column's type).
#pragma once

#include <cstddef>
#include <cstdint>

#include "history/history_rules.h"

namespace orvane::history {

// A read-only run of `size` zero bytes backed by no memory of its own (an
// anonymous mapping never written reads the kernel's shared zero page).
class ZeroText {
 public:
  explicit ZeroText(uint64_t size);
  ZeroText(const ZeroText&) = delete;
  ZeroText& operator=(const ZeroText&) = delete;
  ~ZeroText();
  bool valid() const { return data_ != nullptr; }
  const char* data() const { return static_cast<const char*>(data_); }
  uint64_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  uint64_t size_ = 0;
};

// Writes the content over the placeholder in row `id`'s content column;
// fails when the stream ends early or runs on past its size.
Status write_streamed_content(sqlite3* db, int64_t id, const StreamedContent& content);

}  // namespace orvane::history
