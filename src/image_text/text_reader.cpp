#include "image_text/text_reader.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

// libgomp's, which Tesseract is built with; declared here rather than
// through <omp.h>, which only GCC's own headers carry.
extern "C" void omp_set_num_threads(int threads);
extern "C" void omp_set_max_active_levels(int levels);

namespace orvane::image_text {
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

// Where Debian's tesseract-ocr-* packages put their data; TESSDATA_PREFIX,
// when set, wins (Tesseract reads it itself too).
std::string tessdata_dir() {
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
  for (const char* dir :
       {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(dir) / "eng.traineddata", error)) return dir;
  }
  return "/usr/share/tesseract-ocr/5/tessdata";
}

// Luminance on white: Tesseract reads one 8-bit channel faster than four,
// and a transparent screenshot's background must not read as black.
std::vector<uint8_t> grey_on_white(const shell::RgbaImage& image) {
  std::vector<uint8_t> grey(static_cast<size_t>(image.width) * image.height);
  const uint8_t* p = image.pixels.data();
  for (size_t i = 0; i < grey.size(); ++i, p += 4) {
    const uint32_t luma = (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;  // BT.601
    grey[i] = static_cast<uint8_t>((luma * p[3] + 255u * (255u - p[3])) / 255u);
  }
  return grey;
}

std::string tidy(const char* raw) {
  std::string out;
  std::string_view rest = raw ? raw : "";
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\f')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\f')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace

void TextReader::release_shared_caches() { tesseract::TessBaseAPI::ClearPersistentCache(); }

std::string installed_languages(const std::string& tessdata) {
  std::vector<std::string> others;
  std::error_code error;
  for (const auto& file : std::filesystem::directory_iterator(tessdata, error)) {
    if (file.path().extension() != ".traineddata") continue;
    const std::string name = file.path().stem().string();
    if (name != "eng" && name != "osd") others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  std::string languages = "eng";
  for (const auto& name : others) languages += "+" + name;
  return languages;
}

TextReader::TextReader(std::unique_ptr<tesseract::TessBaseAPI> api, std::string languages)
    : api_(std::move(api)), languages_(std::move(languages)) {}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() {
  if (api_) api_->End();
}

Result<TextReader> TextReader::open() {
  hold_openmp_to_the_calling_thread();
  const std::string dir = tessdata_dir();
  const std::string languages = installed_languages(dir);
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  if (api->Init(dir.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
    return fail("Tesseract could not load the languages " + languages + " from " + dir);
  }
  // Screenshots are mostly sparse text in blocks; the automatic layout
  // analysis finds them without orientation detection (no osd data needed).
  api->SetPageSegMode(tesseract::PSM_AUTO);
  // Quiet: Tesseract would otherwise write "Estimating resolution" and the
  // like to stderr for every image.
  api->SetVariable("debug_file", "/dev/null");
  return TextReader(std::move(api), languages);
}

Result<std::string> TextReader::read(const shell::RgbaImage& image) {
  if (image.width == 0 || image.height == 0) return std::string();
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return fail("the image's pixels do not match its size");
  }
  const std::vector<uint8_t> grey = grey_on_white(image);
  api_->SetImage(grey.data(), static_cast<int>(image.width), static_cast<int>(image.height), 1,
                 static_cast<int>(image.width));
  // Screen text is rendered at about 96 dpi; saying so spares Tesseract its
  // guess and the warning that comes with it.
  api_->SetSourceResolution(96);
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    return fail("Tesseract could not read the image");
  }
  const std::unique_ptr<char[]> text(api_->GetUTF8Text());
  api_->Clear();
  return tidy(text.get());
}

}  // namespace orvane::image_text
