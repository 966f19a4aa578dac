/*
 * Spools standard input into an unnamed file piece by piece, checking each piece as UTF-8 without
 * NUL bytes, hashing every byte and keeping only enough of the start for a preview. spool_text
 * runs the loop and fills SpooledText's private fields as its friend. On failure the object is
 * dropped, and its destructor closes the nameless file, which then vanishes. entry() rewinds that
 * file and gives the history a reader over the bare descriptor, so the SpooledText must outlive
 * the reading.
 */
#include "cli/text_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/utf8.h"
#include "clipboard/payload.h"
#include "sql/config_dir.h"

namespace orvane::cli {
namespace {

// One MiB per read, so memory stays near this buffer plus one joined piece.
constexpr size_t kPiece = size_t{1} << 20;
// Enough of the start for the preview's code points and one more.
constexpr size_t kHeadBytes = (clipboard::kTextPreviewCodePoints + 1) * 4;

std::string refusal(std::string_view what, uint64_t at) {
  return fmt::format("the input is not UTF-8 text ({} at byte {}); add an image with --image", what, at);
}

// How many bytes at the end of `bytes` begin a character that the next
// piece may complete; 0 when the piece ends on a boundary.
size_t unfinished_tail(std::string_view bytes) {
  // Looks at most three bytes back, since three is the longest unfinished start of a four-byte
  // character. Continuation bytes are passed over, and the first other byte decides: its distance
  // is returned only when its sequence is incomplete and reaches the end. A piece ending E2 82
  // gives 2, while ASCII or a finished character gives 0.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const size_t at = bytes.size() - back;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const auto sequence = base::utf8_sequence_at(bytes, at);
    return !sequence.complete && at + sequence.length == bytes.size() ? back : 0;
  }
  return 0;
}

// A write may store fewer bytes than asked, so it loops, and EINTR is retried.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("cannot hold the input: {}", std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

// With O_TMPFILE the file has no name at all, is owner-only (0600), and disappears when the
// descriptor closes.
int unnamed_file(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, gone at once.
  std::string name = (dir / ".orvane-add-XXXXXX").string();
  // mkostemp rewrites the X's in place, hence the mutable string. Unlinking at once leaves only
  // the descriptor. On failure -1 comes back with errno set for spool_text's message.
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace

// Reports the first fault only, adding `offset` to its position: a NUL at byte 5 of a piece
// starting at 2097152 is reported at 2097157.
std::optional<std::string> not_text_reason(std::string_view bytes, uint64_t offset) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\0') return refusal("a NUL byte", offset + at);
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto sequence = base::utf8_sequence_at(bytes, at);
    if (!sequence.complete) return refusal("an invalid byte", offset + at);
    at += sequence.length;
  }
  return std::nullopt;
}

// Leaves -1 behind, so the moved-from object's destructor closes nothing.
SpooledText::SpooledText(SpooledText&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      hash_(std::move(other.hash_)),
      preview_(std::move(other.preview_)) {}

// Closes its own descriptor before taking the other's; the self-check keeps it from closing the
// one it keeps.
SpooledText& SpooledText::operator=(SpooledText&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    hash_ = std::move(other.hash_);
    preview_ = std::move(other.preview_);
  }
  return *this;
}

SpooledText::~SpooledText() {
  if (fd_ >= 0) ::close(fd_);
}

// Rewinds because spooling left the position at the end. Each call of the reader continues where
// the last stopped and returns 0 at the end; size_ was counted while spooling.
history::NewEntry SpooledText::entry() {
  ::lseek(fd_, 0, SEEK_SET);
  const int fd = fd_;
  return history::NewEntry{.content_type = "text",
                           .preview = preview_,
                           .content_hash = hash_,
                           .content = {},
                           .streamed = history::StreamedContent{
                               .size = size_, .read = [fd](std::span<char> into) -> Result<size_t> {
                                 for (;;) {
                                   const ssize_t got = ::read(fd, into.data(), into.size());
                                   if (got >= 0) return static_cast<size_t>(got);
                                   if (errno != EINTR)
                                     return fail(fmt::format("cannot read the input back: {}", std::strerror(errno)));
                                 }
                               }}};
}

Result<SpooledText> spool_text(int input, const std::filesystem::path& dir) {
  if (auto made = sql::ensure_private_directory(dir); !made) return fail(made.error());
  SpooledText spooled;
  spooled.fd_ = unnamed_file(dir);
  if (spooled.fd_ < 0) return fail(fmt::format("cannot hold the input in {}: {}", dir.string(), std::strerror(errno)));
  base::Sha256 hash;
  std::string head;
  std::string carried;  // the start of a character split between pieces
  std::vector<char> piece(kPiece);
  for (;;) {
    const ssize_t got = ::read(input, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("cannot read the input: {}", std::strerror(errno)));
    }
    if (got == 0) break;
    const std::string_view bytes(piece.data(), static_cast<size_t>(got));
    hash.update(bytes);
    if (head.size() < kHeadBytes) head.append(bytes.substr(0, kHeadBytes - head.size()));
    // Checked as: what was carried plus this piece, leaving a split
    // character's start for the next piece.
    const uint64_t start = spooled.size_ - carried.size();
    // start is where `whole` begins in the input, because carried bytes were already counted with
    // the previous piece: a first piece of 1048576 bytes ending in E2 82 makes the second start at
    // 1048574.
    std::string_view whole = bytes;
    std::string joined;
    if (!carried.empty()) {
      joined = carried;
      joined.append(bytes);
      whole = joined;
    }
    // The unfinished tail is held back rather than judged, and becomes `carried` for the next
    // piece.
    const size_t tail = unfinished_tail(whole);
    if (auto reason = not_text_reason(whole.substr(0, whole.size() - tail), start)) return fail(*reason);
    carried.assign(whole.substr(whole.size() - tail));
    // Only this piece is written, because the carried bytes went to the file with the piece that
    // brought them.
    if (auto written = write_all(spooled.fd_, bytes); !written) return fail(written.error());
    spooled.size_ += static_cast<uint64_t>(got);
  }
  if (spooled.size_ == 0) return fail("nothing to add: the input is empty");
  // The input ended inside a character, so its held-back bytes are reported as invalid at their
  // first byte.
  if (!carried.empty()) return fail(refusal("an invalid byte", spooled.size_ - carried.size()));
  spooled.hash_ = hash.hex_digest();
  spooled.preview_ = base::code_point_prefix_if_longer(head, clipboard::kTextPreviewCodePoints);
  return spooled;
}

}  // namespace orvane::cli
