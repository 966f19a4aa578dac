// Finds and loads the Tesseract module (text_reader_module.h) the first time
// an image is read.
#pragma once

#include <filesystem>
#include <vector>

#include "image_text/text_reader_module.h"
#include "shell/result.h"

namespace orvane::image_text {

// Where the module is looked for, in order: beside the running program (the
// build folder, or libexec/orvane of an install, beside orvane-panel), then
// the build folder this was compiled in (the tests' programs live below it).
std::vector<std::filesystem::path> text_reader_module_places();

// Loads the module at `path` and checks its version. Every load of one file
// gives the same module; it stays loaded for the life of the process
// (Tesseract keeps process-wide state that must not be unmapped).
Result<const OrvaneTextReaderModule*> load_text_reader_module(const std::filesystem::path& path);

// The first of `text_reader_module_places()` that loads, found once for the
// process; the failure says why none did.
Result<const OrvaneTextReaderModule*> text_reader_module();

// The module when text_reader_module() has loaded it, else null (it is not
// loaded by asking).
const OrvaneTextReaderModule* text_reader_module_if_loaded();

}  // namespace orvane::image_text
