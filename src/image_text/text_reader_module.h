// The boundary between Orvane and its Tesseract module (orvane-text-reader.so).
// The module is loaded only when the first image is read, so that Tesseract
// and the two dozen libraries it brings (Leptonica, libarchive, libcurl, ...)
// are not loaded, relocated and bound at every start of the panel. Plain C
// types only: no exception and no C++ object crosses this line.
#pragma once

#include <cstdint>

extern "C" {

// Raised whenever a function below changes; a module of another version is
// refused rather than called.
inline constexpr int kTextReaderModuleVersion = 1;

struct OrvaneTextReaderModule {
  int version;
  // Holds OpenMP to the calling thread, then opens a recogniser for
  // `languages` ("eng+deu") from `tessdata`; null when Tesseract refuses.
  void* (*open)(const char* tessdata, const char* languages);
  // The text of an 8-bit greyscale image (`stride` bytes a row), as
  // Tesseract gives it, to be freed with `free_text`; null when it fails.
  char* (*read)(void* reader, const uint8_t* grey, int width, int height, int stride);
  void (*free_text)(char* text);
  void (*close)(void* reader);
  // Drops the dictionaries Tesseract keeps for the process after every
  // recogniser has ended.
  void (*release_shared_caches)();
};

// The module's one exported symbol.
const OrvaneTextReaderModule* orvane_text_reader_module();
}

inline constexpr const char* kTextReaderModuleSymbol = "orvane_text_reader_module";
inline constexpr const char* kTextReaderModuleFile = "orvane-text-reader.so";
