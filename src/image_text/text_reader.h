// Reads the text in an image with Tesseract: English and every other
// language whose data is installed. Tesseract itself sits in a module of its
// own, loaded by the first open() (text_reader_loading.h).
#pragma once

#include <memory>
#include <string>

#include "shell/geometry.h"
#include "shell/result.h"

struct OrvaneTextReaderModule;

namespace orvane::image_text {

class TextReader {
 public:
  // Fails when the module, Tesseract or its English data is missing.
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
  // Nothing to do while the module was never loaded.
  static void release_shared_caches();

 private:
  struct Closer {
    const OrvaneTextReaderModule* module;
    void operator()(void* reader) const;
  };
  using Recogniser = std::unique_ptr<void, Closer>;
  TextReader(Recogniser recogniser, std::string languages);
  Recogniser recogniser_;
  std::string languages_;
};

// The languages to read with, "eng" first, joined with "+": every
// "*.traineddata" in `tessdata` except orientation data ("osd").
std::string installed_languages(const std::string& tessdata);

}  // namespace orvane::image_text
