// Peak memory of one capture, as a multiple of the content's size: another
// client (xclip) holds a 100 MB text or a 3840x2160 image, the monitor's
// poller reads and announces it and the payload is serialised as the event
// channel does. The peak (VmHWM, reset before each capture) is measured
// above the resident size just before it.
// Usage: bench_capture_memory

// Before any X header: Xlib's macros (ButtonPress, Status) break the core's headers.
#include "support/poll_loop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "clipboard/poller.h"
#include "image/png.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "support/child_process.h"
#include "support/clipboard_probe.h"
#include "support/test_images.h"
#include "support/xvfb_server.h"

using namespace orvane;

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "bench_capture_memory: %s\n", message.c_str());
  test_support::kill_stray_children();
  std::exit(1);
}

long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Makes a file in a child process, so that building it never touches this
// process's memory.
template <class Make>
void make_file_apart(const std::string& path, Make make) {
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream out(path, std::ios::binary);
    make(out);
    out.close();
    _exit(out ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("could not write " + path);
}

void measure(const char* what, double content_bytes, const std::string& path, const std::string& target,
             clipboard::Clipboard& clipboard, test_support::ClipboardProbe& probe) {
  const Window before = probe.owner();
  auto xclip =
      test_support::ChildProcess::spawn({"xclip", "-selection", "clipboard", "-quiet", "-i", "-t", target, path}, {});
  if (!xclip) die(xclip.error());
  if (auto owned = probe.wait_for_new_owner(before, test_support::deadline_in(std::chrono::seconds(60))); !owned) {
    die(owned.error());
  }
  clipboard::ClipboardPoller poller;
  const long baseline = status_kib("VmRSS");
  reset_peak();
  size_t serialised = 0;
  {
    auto announced =
        test_support::poll_until_announced(poller, clipboard, test_support::deadline_in(std::chrono::seconds(60)));
    if (announced.empty()) die(std::string("hung: the ") + what + " was not captured");
    for (const auto& payload : announced) serialised += payload.dump().size();
  }
  const long peak = status_kib("VmHWM");
  std::printf("%-34s %8.1f MB content, peak %8.1f MB above the start = %.2fx (payload %.1f MB)\n", what,
              content_bytes / 1e6, (peak - baseline) / 1024.0, (peak - baseline) * 1024.0 / content_bytes,
              serialised / 1e6);
}

}  // namespace

int main() {
  const std::string dir = "/tmp/orvane-bench-memory-" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  const std::string text_path = dir + "/text.txt";
  const std::string shot_path = dir + "/shot.png";
  const std::string noisy_path = dir + "/noisy.png";
  constexpr size_t kTextBytes = 100'000'000;
  make_file_apart(text_path, [](std::ofstream& out) {
    const std::string line = "The quick brown fox jumps over the lazy dog \xC3\xA9\xE2\x82\xAC 0123456789\n";
    for (size_t written = 0; written + line.size() <= kTextBytes; written += line.size()) out << line;
  });
  make_file_apart(
      shot_path, [](std::ofstream& out) { out << test_support::png_bytes(test_support::make_test_image(3840, 2160)); });
  make_file_apart(noisy_path, [](std::ofstream& out) {
    out << test_support::png_bytes(test_support::make_test_image(3840, 2160, true));
  });

  auto server = test_support::XvfbServer::start();
  if (!server) die(server.error());
  auto opened = x11_clipboard::open_x11_clipboard();
  if (!opened) die(opened.error());
  auto probe = test_support::ClipboardProbe::open();
  if (!probe) die(probe.error());

  measure("text", kTextBytes, text_path, "UTF8_STRING", **opened, **probe);
  measure("3840x2160 image (smooth)", 3840.0 * 2160 * 4, shot_path, "image/png", **opened, **probe);
  measure("3840x2160 image (noisy)", 3840.0 * 2160 * 4, noisy_path, "image/png", **opened, **probe);

  opened->reset();
  server->reset();
  test_support::kill_stray_children();
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
