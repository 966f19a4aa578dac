/*
 * Turns an RGBA image into Tesseract's text through the module from text_reader_module(). open()
 * picks the tessdata folder and its languages and opens a recogniser whose deleter keeps the
 * module, so closing and freeing go through it; read() flattens the pixels to one grey channel,
 * hands them over and tidies the lines returned.
 */
#include "image_text/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "image_text/text_reader_loading.h"

namespace orvane::image_text {
namespace {

// Where Debian's tesseract-ocr-* packages put their data; TESSDATA_PREFIX,
// when set, wins (Tesseract reads it itself too).
std::string tessdata_dir() {
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
  // Otherwise the first of these folders that holds English data; when none does, the first is
  // returned anyway.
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
    // Alpha blends the luma toward white: an opaque pixel keeps its luma, and a fully transparent
    // one (alpha 0) gives (0 + 255 × 255) / 255 = 255, white whatever its colour.
    grey[i] = static_cast<uint8_t>((luma * p[3] + 255u * (255u - p[3])) / 255u);
  }
  return grey;
}

// Example: " a \r\n\n  b" becomes "a\nb": each line loses surrounding spaces, carriage returns and
// form feeds, and empty lines are dropped. A null pointer gives an empty string.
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

void TextReader::release_shared_caches() {
  // The module is not loaded for this: without it there is nothing cached.
  if (const auto* module = text_reader_module_if_loaded()) module->release_shared_caches();
}

void TextReader::Closer::operator()(void* reader) const { module->close(reader); }

std::string installed_languages(const std::string& tessdata) {
  std::vector<std::string> others;
  std::error_code error;
  // A folder that cannot be listed leaves only "eng"; sorting the others keeps the string the same
  // from run to run, so deu, eng, fra and osd give "eng+deu+fra".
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

TextReader::TextReader(Recogniser recogniser, std::string languages)
    : recogniser_(std::move(recogniser)), languages_(std::move(languages)) {}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

Result<TextReader> TextReader::open() {
  auto module = text_reader_module();
  if (!module) return fail(module.error());
  const std::string dir = tessdata_dir();
  const std::string languages = installed_languages(dir);
  Recogniser recogniser((*module)->open(dir.c_str(), languages.c_str()), Closer{*module});
  if (!recogniser) return fail("Tesseract could not load the languages " + languages + " from " + dir);
  return TextReader(std::move(recogniser), languages);
}

Result<std::string> TextReader::read(const shell::RgbaImage& image) {
  // An empty image is read as no text without calling Tesseract.
  if (image.width == 0 || image.height == 0) return std::string();
  // Guards grey_on_white, which reads four bytes for each of width × height pixels.
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return fail("the image's pixels do not match its size");
  }
  const std::vector<uint8_t> grey = grey_on_white(image);
  const Closer& closer = recogniser_.get_deleter();
  // Freed by the module's own free_text, as the text was allocated inside it; the stride is the
  // width, one byte per grey pixel.
  const std::unique_ptr<char, void (*)(char*)> text(
      closer.module->read(recogniser_.get(), grey.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                          static_cast<int>(image.width)),
      closer.module->free_text);
  if (!text) return fail("Tesseract could not read the image");
  return tidy(text.get());
}

}  // namespace orvane::image_text
