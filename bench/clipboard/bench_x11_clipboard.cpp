// Speed of the X11 clipboard service on a private Xvfb:
//   - capture latency: another client takes the clipboard with new text ->
//     wait_for_change() returns -> get_text() has the text;
//   - reading and decoding a 3840x2160 screenshot PNG;
//   - CPU used by a 500 ms polling loop while that screenshot sits on the
//     clipboard (the service should read and decode it once, then idle).
// Usage: bench_x11_clipboard [poll seconds, default 60]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/png.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "support/child_process.h"
#include "support/test_images.h"
#include "support/test_owner.h"
#include "support/xclip.h"
#include "support/xvfb_server.h"

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  // Converts a steady-clock interval to fractional milliseconds, so sub-millisecond latencies
  // survive.
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy; with an even count it averages the two middle values, e.g. {3, 1, 2, 5}
// sorts to 1 2 3 5 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void die(const std::string& message) {
  // Children are killed before exiting so no xclip or Xvfb outlives a failed run.
  std::fprintf(stderr, "bench_x11_clipboard: %s\n", message.c_str());
  test_support::kill_stray_children();
  std::exit(1);
}

double cpu_seconds_self() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // User plus system time; seconds and microseconds are summed separately, so a microsecond total
  // above one million still adds up correctly.
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, from /proc.
double cpu_seconds_of(pid_t pid) {
  // If the process is gone the line is empty, no ')' is found and the process counts as 0 seconds.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may itself hold spaces or ')', so the last ')' marks its end; skipping
  // ") " lands on field 3.
  const auto after_name = line.rfind(')');
  if (after_name == std::string::npos) return 0;
  std::istringstream fields(line.substr(after_name + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  // Fields 14 and 15 are utime and stime in clock ticks; e.g. 250 ticks at 100 ticks per second
  // give 2.5 s.
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) {
      stime = std::stoul(field);
      break;
    }
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Flat window backgrounds, a gradient wallpaper and lines of "text": about
// what a desktop screenshot holds, and about as compressible.
shell::RgbaImage make_screenshot(uint32_t width, uint32_t height) {
  shell::RgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  // Fixed seed: every run builds the same pixels, so the PNG and its size are the same too.
  uint32_t state = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * 4];
      // On 3840x2160 the window spans x 481..2399 and y 217..1727; everything else is wallpaper.
      const bool in_window = x > width / 8 && x < width * 5 / 8 && y > height / 10 && y < height * 8 / 10;
      if (in_window) {
        // Text sits on every other 18-row band, with every seventh 9-pixel column left blank as a
        // gap.
        const bool text_line = (y / 18) % 2 == 0 && (x / 9) % 7 != 0;
        // A linear congruential step, advanced only inside the window; its top four bits below 5
        // make about 5 of 16 text pixels ink.
        state = state * 1664525u + 1013904223u;
        const bool ink = text_line && (state >> 28) < 5;
        const uint8_t v = ink ? 40 : 245;
        p[0] = p[1] = p[2] = v;
      } else {
        // Gradients: red runs 30..89 across, green 60..139 down, blue 120..159 diagonally.
        p[0] = static_cast<uint8_t>(30 + x * 60 / width);
        p[1] = static_cast<uint8_t>(60 + y * 80 / height);
        p[2] = static_cast<uint8_t>(120 + (x + y) * 40 / (width + height));
      }
      p[3] = 255;
    }
  }
  return image;
}

// Polls as a monitor would: reads whenever the serial moves, until the
// clipboard holds `expected`.
bool wait_for_text(clipboard::Clipboard& clipboard, uint64_t before, const std::string& expected) {
  // The deadline is checked only while the serial stands still, so a stream of changes that never
  // shows `expected` keeps looping.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    while (clipboard.change_serial() == before) {
      if (Clock::now() >= deadline) return false;
      clipboard.wait_for_change(std::chrono::milliseconds(500));
    }
    // Remembering the new serial makes the next round wait for a further change when the text read
    // is not yet the expected one.
    before = clipboard.change_serial();
    if (clipboard.get_text().value_or("") == expected) return true;
  }
}

void capture_latency(clipboard::Clipboard& clipboard) {
  std::vector<double> via_xclip, via_client;
  auto owner = test_support::TestOwner::start({{"UTF8_STRING", {"UTF8_STRING", "from the test client"}}});
  if (!owner) die(owner.error());
  for (int i = 0; i < 20; ++i) {
    const std::string text = "capture " + std::to_string(i);
    // The serial is taken before xclip starts, so a change that lands before the first wait is
    // still seen.
    const uint64_t before = clipboard.change_serial();
    const auto start = Clock::now();
    auto xclip =
        test_support::ChildProcess::spawn({"xclip", "-selection", "clipboard", "-quiet", "-i"}, {.stdin_pipe = true});
    if (!xclip || !xclip->feed_stdin(text, test_support::deadline_in(std::chrono::seconds(5)))) die("xclip failed");
    if (!wait_for_text(clipboard, before, text)) die("hung: xclip's text was not captured");
    via_xclip.push_back(ms_since(start));

    const uint64_t before_client = clipboard.change_serial();
    const auto start_client = Clock::now();
    // Retaking from an already running client times the owner change alone, without any process
    // start.
    if (!(*owner)->retake()) die("the test client could not take the clipboard");
    if (!wait_for_text(clipboard, before_client, "from the test client"))
      die("hung: the client's text was not captured");
    via_client.push_back(ms_since(start_client));
  }
  std::printf("capture latency, xclip started -> wait_for_change + get_text (median of 20): %.2f ms\n",
              median(via_xclip));
  std::printf("capture latency, owner change -> wait_for_change + get_text (median of 20):  %.2f ms\n",
              median(via_client));
}

void screenshot_read(clipboard::Clipboard& clipboard, const std::string& png, const shell::RgbaImage& screenshot) {
  std::vector<double> reads, decodes;
  for (int i = 0; i < 10; ++i) {
    // Each round starts a new owner (the previous one ends with the loop body), so every get_image
    // is a real transfer rather than a repeat.
    auto owner = test_support::XclipOwner::start(png, "image/png");
    if (!owner) die(owner.error());
    const auto start = Clock::now();
    const auto image = clipboard.get_image();
    reads.push_back(ms_since(start));
    // Comparing against the source pixels checks that transfer and decode together round-trip
    // exactly.
    if (!image || image->pixels != screenshot.pixels) die("the screenshot read back wrong");

    const auto decode_start = Clock::now();
    // The same bytes are decoded locally to separate decoding cost from the X transfer.
    const auto decoded = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    decodes.push_back(ms_since(decode_start));
  }
  std::printf("3840x2160 PNG (%.1f MB) get_image, fresh owner (median of 10):  %.1f ms\n", png.size() / 1e6,
              median(reads));
  std::printf("  of which PNG decoding alone (median of 10):                    %.1f ms\n", median(decodes));
}

void idle_polling(clipboard::Clipboard& clipboard, const std::string& png, pid_t xvfb, int seconds,
                  bool skip_unchanged) {
  auto owner = test_support::XclipOwner::start(png, "image/png");
  if (!owner) die(owner.error());
  // This read is done before the CPU baselines, so the first transfer and decode stay out of the
  // idle figures.
  if (!clipboard.get_image()) die("the screenshot could not be read");  // first read happens once
  const double self_before = cpu_seconds_self();
  const double xvfb_before = cpu_seconds_of(xvfb);
  const double xclip_before = cpu_seconds_of((*owner)->pid());
  const auto start = Clock::now();
  uint64_t seen = clipboard.change_serial();
  int polls = 0;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    // Returns early when the clipboard changes, otherwise after about 500 ms, so a 60 s run makes
    // roughly 120 polls.
    clipboard.wait_for_change(std::chrono::milliseconds(500));
    // With skip_unchanged an unchanged serial skips the read, and polls then counts only real
    // reads.
    if (skip_unchanged && clipboard.change_serial() == seen) continue;
    seen = clipboard.change_serial();
    const auto image = clipboard.get_image();
    if (!image) die(image.error());
    ++polls;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double self = cpu_seconds_self() - self_before;
  std::printf("%d s polling every 500 ms with the screenshot held, %s: %d get_image calls\n", seconds,
              skip_unchanged ? "get_image only when the serial moved" : "get_image every poll", polls);
  std::printf("  CPU: this process %.3f s (%.2f%% of one core), Xvfb %.3f s, xclip %.3f s\n", self, 100 * self / wall,
              cpu_seconds_of(xvfb) - xvfb_before, cpu_seconds_of((*owner)->pid()) - xclip_before);
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument gives 0 seconds: both polling loops end at once with zero calls.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  auto server = test_support::XvfbServer::start();
  if (!server) die(server.error());
  auto opened = x11_clipboard::open_x11_clipboard();
  if (!opened) die(opened.error());
  clipboard::Clipboard& clipboard = **opened;

  capture_latency(clipboard);

  // Built and encoded once; all three measurements share the same PNG bytes.
  const auto screenshot = make_screenshot(3840, 2160);
  const std::string png = test_support::png_bytes(screenshot);
  screenshot_read(clipboard, png, screenshot);

  idle_polling(clipboard, png, (*server)->pid(), seconds, false);
  // The serial-gated pass is capped at 20 s.
  idle_polling(clipboard, png, (*server)->pid(), std::min(seconds, 20), true);

  // The clipboard's connection is dropped before the server it talks to is stopped.
  opened->reset();
  server->reset();
  test_support::kill_stray_children();
  return 0;
}
