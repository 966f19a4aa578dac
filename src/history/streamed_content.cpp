/*
 * Fills a row's content column from a stream through an incremental blob handle opened for
 * writing, and provides ZeroText, zeroed memory that a row's placeholder can be bound from. A blob
 * write cannot change a value's length, so the row must already hold content.size bytes before
 * write_streamed_content runs.
 */
#include "history/streamed_content.h"

#include <sys/mman.h>

#include <vector>

#include <fmt/format.h>

namespace orvane::history {
namespace {

// Pieces of 1 MiB are the only buffer the copy holds, whatever the content's size.
constexpr size_t kPiece = size_t{1} << 20;

struct BlobCloser {
  void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};

}  // namespace

ZeroText::ZeroText(uint64_t size) : size_(size) {
  // A zero-length mapping is refused; one byte stands in, never read.
  void* mapped = ::mmap(nullptr, size == 0 ? 1 : size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped != MAP_FAILED) data_ = mapped;
}

ZeroText::~ZeroText() {
  if (data_) ::munmap(data_, size_ == 0 ? 1 : size_);
}

Status write_streamed_content(sqlite3* db, int64_t id, const StreamedContent& content) {
  sqlite3_blob* raw = nullptr;
  if (sqlite3_blob_open(db, "main", "clipboard_history", "content", id, 1, &raw) != SQLITE_OK) {
    sqlite3_blob_close(raw);
    return fail(sql::last_error(db));
  }
  std::unique_ptr<sqlite3_blob, BlobCloser> blob(raw);
  std::vector<char> piece(kPiece);
  uint64_t written = 0;
  for (;;) {
    auto got = content.read(piece);
    if (!got) return fail(got.error());
    if (*got == 0) break;
    // Checked before writing, since a blob write past the placeholder's end fails.
    if (written + *got > content.size) return fail("the input grew while it was being stored");
    if (sqlite3_blob_write(blob.get(), piece.data(), static_cast<int>(*got), static_cast<int>(written)) != SQLITE_OK) {
      return fail(sql::last_error(db));
    }
    written += *got;
  }
  if (written != content.size) {
    return fail(fmt::format("the input ended after {} of its {} bytes", written, content.size));
  }
  return {};
}

}  // namespace orvane::history
