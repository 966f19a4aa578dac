// Standard input as one text for `orvane add`, read without holding it in
// memory: it is spooled into an unnamed file beside the database while its
// fingerprint, its preview and its validity are worked out, so a 200 MiB
// input costs its size once (in SQLite's row), not four times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_rules.h"
#include "shell/result.h"

namespace orvane::cli {

// Why `bytes` cannot be added as text, naming --image; nothing when it is
// UTF-8 without NUL bytes. `offset` is where `bytes` starts in the input.
std::optional<std::string> not_text_reason(std::string_view bytes, uint64_t offset = 0);

// An open unnamed file holding the spooled input; closed with the object.
class SpooledText {
 public:
  SpooledText() = default;
  SpooledText(SpooledText&& other) noexcept;
  SpooledText& operator=(SpooledText&& other) noexcept;
  SpooledText(const SpooledText&) = delete;
  SpooledText& operator=(const SpooledText&) = delete;
  ~SpooledText();

  // What the history stores: the fingerprint and preview worked out while
  // spooling, the content read back from the file in order.
  history::NewEntry entry();

  friend Result<SpooledText> spool_text(int input, const std::filesystem::path& dir);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string hash_;
  std::optional<std::string> preview_;
};

// Reads `input` to its end into an unnamed file in `dir`. Refuses an empty
// input and one that is not UTF-8 text (a NUL or an invalid byte), with a
// one-line reason that names --image; nothing is stored then.
Result<SpooledText> spool_text(int input, const std::filesystem::path& dir);

}  // namespace orvane::cli
