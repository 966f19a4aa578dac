// Reads the text in the history's images in the background, one image at a
// time, newest first, at the lowest priority, and stores it beside each
// entry so the search finds a screenshot by its words.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image_text/image_text_store.h"
#include "image_text/new_images_bell.h"
#include "image_text/text_reader.h"

namespace orvane::image_text {

using Report = std::function<void(const std::string&)>;

// One step of the reading; the thread repeats it, tests call it directly.
class ImageTextReading {
 public:
  enum class Outcome {
    Read,           // one image read, its text stored
    Failed,         // one image could not be read; the failure is stored, never retried
    NothingToRead,  // every image read (or no history file yet)
    Off,            // the setting "Find text in images" is off
    NoReader,       // Tesseract or its data is missing: reported once
    StoreFailed,    // the file could not be read or written: try again later
  };

  ImageTextReading(std::filesystem::path file, Report report);
  Outcome step();
  // Lets go of the recogniser's memory while there is nothing to read, and
  // gives the heap it used back to the system. The next image opens the
  // recogniser again (a fraction of reading one).
  void rest();

 private:
  Outcome fail_store(const std::string& what);
  std::filesystem::path file_;
  Report report_;
  std::optional<ImageTextStore> store_;
  std::optional<TextReader> reader_;
  bool reader_missing_ = false;
};

// Starts the reading thread for the history file `file`; it lives as long as
// the process. Failures go to `report`. While there is nothing to read it
// sleeps until `bell` rings (or a minute passes).
void start_image_text_reading(std::filesystem::path file, Report report, std::shared_ptr<NewImagesBell> bell);

}  // namespace orvane::image_text
