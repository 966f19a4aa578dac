// The history file as the reader of images' text sees it: which image to
// read next, and where its text goes. A connection of its own, opened on a
// file the panel has created and migrated (the reader never creates or
// migrates one).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/result.h"

namespace orvane::image_text {

struct UnreadImage {
  int64_t id = 0;
  std::string content;  // base64 PNG, as stored
};

class ImageTextStore {
 public:
  // Nothing (not an error) while the file or its version 3 table is missing.
  static Result<std::optional<ImageTextStore>> open(const std::filesystem::path& file);

  // The setting "Find text in images": on unless set to anything but 'true'.
  Result<bool> enabled();
  // The newest image entry not read yet (neither text nor failure stored).
  Result<std::optional<UnreadImage>> next_unread();
  Status store_text(int64_t id, const std::string& text);
  // Kept so the image is not tried again.
  Status store_failure(int64_t id, const std::string& why);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit ImageTextStore(std::unique_ptr<sqlite3, Close> db) : db_(std::move(db)) {}
  Status store(int64_t id, const std::optional<std::string>& text, const std::optional<std::string>& failure);
  std::unique_ptr<sqlite3, Close> db_;
};

inline constexpr const char* kFindTextInImagesKey = "find_text_in_images";

}  // namespace orvane::image_text
