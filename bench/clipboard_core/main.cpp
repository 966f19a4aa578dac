// How long the capture path takes on the largest content users copy daily:
// a 4K screenshot and a 20 MB text. Prints the median of five runs of each
// step, in milliseconds.
//
//   ninja -C build bench_clipboard_core && build/tests/clipboard/bench_clipboard_core
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "base/utf8.h"
#include "clipboard/image_ops.h"
#include "clipboard/payload.h"
#include "clipboard/poller.h"
#include "fake_clipboard.h"

namespace {

using orvane::clipboard::RgbaImage;

// Odd, so the median is one measured run: index 2 of the sorted five.
constexpr int kRuns = 5;

// Each step runs kRuns times back to back; warm-up effects land in the slower samples, which the
// median discards.
double median_ms(const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[kRuns / 2];
}

void report(const char* what, double ms) { std::printf("%-44s %9.1f ms\n", what, ms); }

// Something like a desktop screenshot: flat panels, rows of short dark runs
// standing in for text, and a noisy photo area, so the PNG encoder meets the
// mix it meets in real use (pure noise or a flat colour would flatter or
// punish it).
RgbaImage screenshot(uint32_t width, uint32_t height) {
  // In the photo area the top bits of the noise (0..15, 0..31, 0..7) roughen smooth gradients;
  // every pixel advances the generator, so the same size always gives the same image.
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t{width} * height * 4);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t{y} * width + x) * 4];
      noise = noise * 1664525u + 1013904223u;
      if (x > width * 2 / 3 && y > height / 3) {  // photo
        p[0] = static_cast<uint8_t>(x / 8 + (noise >> 28));
        p[1] = static_cast<uint8_t>(y / 6 + (noise >> 27));
        p[2] = static_cast<uint8_t>((x + y) / 10 + (noise >> 29));
      } else if ((y / 18) % 2 == 0 && (y % 18) > 4 && (noise >> 30) == 0) {  // text
        p[0] = p[1] = p[2] = 30;
      } else {  // panels
        // Panels form a checkerboard of 640x360 blocks, six by six on 3840x2160.
        const uint8_t shade = (x / 640 + y / 360) % 2 ? 240 : 250;
        p[0] = p[1] = p[2] = shade;
      }
      p[3] = 255;
    }
  }
  return image;
}

}  // namespace

int main() {
  using namespace orvane::clipboard;
  using namespace orvane::base;

  const RgbaImage shot = screenshot(3840, 2160);
  std::printf("3840x2160 RGBA screenshot (%.1f MB of pixels), median of %d\n", shot.pixels.size() / 1e6, kRuns);
  report("compute_image_hash", median_ms([&] { (void)compute_image_hash(shot.pixels, shot.width, shot.height); }));
  size_t png_chars = 0;
  report("rgba_to_png_base64 (Fast)",
         median_ms([&] { png_chars = rgba_to_png_base64(shot.pixels, shot.width, shot.height).value_or("").size(); }));
  std::printf("%-44s %9.1f MB\n", "  base64 PNG size", png_chars / 1e6);
  report("generate_thumbnail_base64",
         median_ms([&] { (void)generate_thumbnail_base64(shot.pixels, shot.width, shot.height); }));
  // Each run builds a new clipboard and poller, so the image is always new to the poller;
  // construction is part of the time.
  report("whole poll, new image", median_ms([&] {
           orvane::test_support::FakeClipboard clipboard;
           clipboard.offer(std::nullopt, shot);
           ClipboardPoller poller;
           (void)poller.poll(clipboard);
         }));

  std::string text;
  // 20u << 20 is 20,971,520 bytes; lines are appended only while a whole line still fits, so the
  // text stays at or below that.
  text.reserve(20u << 20);
  // The non-ASCII bytes make the UTF-8 check meet multibyte sequences.
  const std::string line = "The quick brown fox jumps over the lazy dog \xC3\xA9\xE2\x82\xAC 0123456789\n";
  while (text.size() + line.size() <= (20u << 20)) text += line;
  std::printf("\n%.1f MB text, median of %d\n", text.size() / 1e6, kRuns);
  report("UTF-8 check", median_ms([&] { (void)is_valid_utf8(text); }));
  report("SHA-256", median_ms([&] { (void)sha256_hex(text); }));
  // One copy made outside the timing, so the timed step shares it instead of copying 20 MB each
  // run.
  const auto shared_text = std::make_shared<const std::string>(text);
  report("payload built and written as JSON", median_ms([&] {
           const std::string hash = sha256_hex(*shared_text);
           (void)Capture::text(shared_text, hash).event_payload().whole_json();
         }));
  report("whole poll, new text (payload not serialised)", median_ms([&] {
           orvane::test_support::FakeClipboard clipboard;
           clipboard.offer(text);
           ClipboardPoller poller;
           (void)poller.poll(clipboard);
         }));
  // The first poll takes the text in; the second sees the same serial, and only that second call
  // is printed on its own for each run.
  report("poll, unchanged serial", median_ms([&] {
           orvane::test_support::FakeClipboard clipboard;
           clipboard.offer(text);
           ClipboardPoller poller;
           (void)poller.poll(clipboard);
           const auto start = std::chrono::steady_clock::now();
           (void)poller.poll(clipboard);
           std::printf("%-44s %9.4f ms\n", "  (one skipped poll)",
                       std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
         }));
  return 0;
}
