// The Tesseract module (orvane-text-reader.so): the only code that includes
// Tesseract's headers and links its library. Loaded by text_reader.cpp when
// the first image is read.
#include "image_text/text_reader_module.h"

#include <tesseract/baseapi.h>

#include <cstdio>
#include <memory>

// libgomp's, which Tesseract is built with; declared here rather than
// through <omp.h>, which only GCC's own headers carry.
extern "C" void omp_set_num_threads(int threads);
extern "C" void omp_set_max_active_levels(int levels);

namespace {

// Tesseract's recogniser asks OpenMP for a team of its own size in every
// layer ("num_threads(n)" in the loop), which the calling thread's thread
// count does not cap: a 1920x1080 screenshot then cost four times the CPU,
// most of it helper threads spinning while they waited, on cores the panel
// needs. No active parallel level means every loop runs on the caller alone.
// The setting is the process's; nothing else in it uses OpenMP.
void hold_openmp_to_the_calling_thread() {
  omp_set_max_active_levels(0);
  omp_set_num_threads(1);
}

void* open_reader(const char* tessdata, const char* languages) noexcept {
  try {
    hold_openmp_to_the_calling_thread();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(tessdata, languages, tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
    // Screenshots are mostly sparse text in blocks; the automatic layout
    // analysis finds them without orientation detection (no osd data needed).
    api->SetPageSegMode(tesseract::PSM_AUTO);
    // Quiet: Tesseract would otherwise write "Estimating resolution" and the
    // like to stderr for every image.
    api->SetVariable("debug_file", "/dev/null");
    return api.release();
  } catch (...) {
    return nullptr;
  }
}

char* read_text(void* reader, const uint8_t* grey, int width, int height, int stride) noexcept {
  auto* api = static_cast<tesseract::TessBaseAPI*>(reader);
  try {
    api->SetImage(grey, width, height, 1, stride);
    // Screen text is rendered at about 96 dpi; saying so spares Tesseract its
    // guess and the warning that comes with it.
    api->SetSourceResolution(96);
    char* text = api->Recognize(nullptr) == 0 ? api->GetUTF8Text() : nullptr;
    api->Clear();
    return text;
  } catch (...) {
    api->Clear();
    return nullptr;
  }
}

void free_text(char* text) noexcept { delete[] text; }

void close_reader(void* reader) noexcept {
  std::unique_ptr<tesseract::TessBaseAPI> api(static_cast<tesseract::TessBaseAPI*>(reader));
  try {
    api->End();
  } catch (...) {
    // Nothing to hand back through the C boundary; said where it is seen.
    std::fputs("orvane: Tesseract failed to end a recogniser\n", stderr);
  }
}

void release_shared_caches() noexcept {
  try {
    tesseract::TessBaseAPI::ClearPersistentCache();
  } catch (...) {
    std::fputs("orvane: Tesseract failed to clear its dictionary cache\n", stderr);
  }
}

constexpr OrvaneTextReaderModule kModule{
    .version = kTextReaderModuleVersion,
    .open = open_reader,
    .read = read_text,
    .free_text = free_text,
    .close = close_reader,
    .release_shared_caches = release_shared_caches,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OrvaneTextReaderModule* orvane_text_reader_module() {
  return &kModule;
}
