/*
 * Finds the Tesseract module once per process: text_reader_module() tries each place in turn
 * through load_text_reader_module(), which opens the library, calls its one entry symbol and
 * checks the version. The first success is also published in an atomic so
 * text_reader_module_if_loaded() can see it without loading anything.
 */
#include "image_text/text_reader_loading.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>

namespace orvane::image_text {

std::vector<std::filesystem::path> text_reader_module_places() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the program's own path cannot be read, that place is skipped.
  if (!error) places.push_back(self.parent_path() / kTextReaderModuleFile);
#ifdef ORVANE_TEXT_READER_BUILD_DIR
  const auto built = std::filesystem::path(ORVANE_TEXT_READER_BUILD_DIR) / kTextReaderModuleFile;
  // Not listed twice when the program runs from the build folder itself.
  if (places.empty() || places.front() != built) places.push_back(built);
#endif
  return places;
}

Result<const OrvaneTextReaderModule*> load_text_reader_module(const std::filesystem::path& path) {
  // Never closed: the handle belongs to the process (see the header).
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(why ? std::string(why) : "cannot load " + path.string());
  }
  using Entry = const OrvaneTextReaderModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kTextReaderModuleSymbol));
  if (!entry) return fail(path.string() + " is not Orvane's text reader module");
  const OrvaneTextReaderModule* module = entry();
  if (!module || module->version != kTextReaderModuleVersion) {
    return fail(path.string() + " is another version of Orvane's text reader module");
  }
  return module;
}

namespace {
std::atomic<const OrvaneTextReaderModule*> loaded_module{nullptr};
}  // namespace

const OrvaneTextReaderModule* text_reader_module_if_loaded() { return loaded_module.load(); }

Result<const OrvaneTextReaderModule*> text_reader_module() {
  static std::once_flag once;
  static Result<const OrvaneTextReaderModule*> found = fail("not looked for");
  std::call_once(once, [] {
    std::string tried;
    for (const auto& place : text_reader_module_places()) {
      std::error_code error;
      if (!std::filesystem::exists(place, error)) {
        // Each place's reason is joined with "; " into the final failure.
        tried += (tried.empty() ? "" : "; ") + place.string() + " is missing";
        continue;
      }
      found = load_text_reader_module(place);
      if (found) {
        loaded_module.store(*found);
        return;
      }
      tried += (tried.empty() ? "" : "; ") + found.error();
    }
    // call_once keeps this result: later calls return the same failure without looking again.
    found = fail("the Tesseract module cannot be loaded: " + (tried.empty() ? std::string("no place to look") : tried));
  });
  return found;
}

}  // namespace orvane::image_text
