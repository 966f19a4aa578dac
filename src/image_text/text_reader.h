// Reads the text in an image with Tesseract: English and every other
// language whose data is installed.
#pragma once

#include <memory>
#include <string>

#include "shell/geometry.h"
#include "shell/result.h"

namespace tesseract {
class TessBaseAPI;
}

namespace orvane::image_text {

class TextReader {
 public:
  // Fails when Tesseract or its English data is missing.
  static Result<TextReader> open();
  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  ~TextReader();

  // The image's text, lines joined with "\n", blank lines and surrounding
  // blanks dropped; empty when it holds none.
  Result<std::string> read(const shell::RgbaImage& image);

  const std::string& languages() const { return languages_; }

  // Tesseract keeps the dictionaries it loaded in a process-wide cache
  // after every reader has ended; this drops them. Call with no reader open.
  static void release_shared_caches();

 private:
  TextReader(std::unique_ptr<tesseract::TessBaseAPI> api, std::string languages);
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::string languages_;
};

// The languages to read with, "eng" first, joined with "+": every
// "*.traineddata" in `tessdata` except orientation data ("osd").
std::string installed_languages(const std::string& tessdata);

}  // namespace orvane::image_text
