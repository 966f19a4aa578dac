// A clipboard owner for the Wayland tests: puts the given types on the
// clipboard through data control and answers requests for them. Types named
// with --hang are offered but never answered (the pipe stays open), like an
// owner that has stopped responding. Prints "ready" once the clipboard is
// its own, "asked TYPE" when a silent type is asked for, and leaves when
// someone else takes it. With --ignore-first the first request of all is
// held unanswered (its pipe left open) and the others answered; with
// --slow MS every answer waits MS milliseconds before its first byte.
// Each answer is written with a single write(), as simple owners do. With
// --primary it owns the primary selection (text selected with the mouse)
// instead of the clipboard.
//
//   wayland_test_owner [--primary] [--ignore-first] [--slow MS] [--hang TYPE]... TYPE:VALUE | TYPE:@FILE ...
// (a colon ends the type: MIME types hold "=", as in charset=utf-8)
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

struct Owner {
  wl_seat* seat = nullptr;
  zwlr_data_control_manager_v1* manager = nullptr;
  std::map<std::string, std::string> values;
  std::set<std::string> hanging;
  std::vector<int> held;
  bool ignore_first = false;
  bool primary = false;
  int slow_ms = 0;
  bool done = false;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* owner = static_cast<Owner*>(data);
  if (std::strcmp(interface, "wl_seat") == 0 && !owner->seat) {
    owner->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0) {
    owner->manager = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, owner->primary ? version : 1));
  }
}
void global_remove(void*, wl_registry*, uint32_t) {}

void send(void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
  auto* owner = static_cast<Owner*>(data);
  if (owner->ignore_first) {
    owner->ignore_first = false;
    owner->held.push_back(fd);
    std::printf("ignored %s\n", type);
    std::fflush(stdout);
    return;
  }
  if (owner->slow_ms > 0) ::usleep(static_cast<useconds_t>(owner->slow_ms) * 1000);
  if (owner->hanging.contains(type)) {
    owner->held.push_back(fd);
    // Tells the test that a read is now waiting on us.
    std::printf("asked %s\n", type);
    std::fflush(stdout);
    return;
  }
  const std::string& value = owner->values[type];
  // One write() for the whole answer, as simple owners do: into a blocking
  // pipe it returns once all is written; into a non-blocking one it stops
  // at what the pipe held, and the rest is lost.
  const ssize_t n = ::write(fd, value.data(), value.size());
  const size_t written = n > 0 ? static_cast<size_t>(n) : 0;
  ::close(fd);
  // What went out, for tests that wait on the fact rather than a sleep.
  std::printf("sent %s %zu\n", type, written);
  std::fflush(stdout);
}

void cancelled(void* data, zwlr_data_control_source_v1*) { static_cast<Owner*>(data)->done = true; }

std::string value_of(const std::string& spec) {
  if (!spec.starts_with("@")) return spec;
  std::ifstream file(spec.substr(1), std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace

int main(int argc, char** argv) {
  Owner owner;
  std::vector<std::string> order;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--ignore-first") {
      owner.ignore_first = true;
      continue;
    }
    if (arg == "--primary") {
      owner.primary = true;
      continue;
    }
    if (arg == "--slow" && i + 1 < argc) {
      owner.slow_ms = std::atoi(argv[++i]);
      continue;
    }
    if (arg == "--hang" && i + 1 < argc) {
      owner.hanging.insert(argv[++i]);
      order.push_back(argv[i]);
      continue;
    }
    auto equals = arg.find(':');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "usage: wayland_test_owner [--hang TYPE]... TYPE:VALUE|TYPE:@FILE ...\n");
      return 2;
    }
    order.push_back(arg.substr(0, equals));
    owner.values[arg.substr(0, equals)] = value_of(arg.substr(equals + 1));
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 3;
  static const wl_registry_listener registry_listener{&global, &global_remove};
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &owner);
  wl_display_roundtrip(display);
  if (!owner.seat || !owner.manager) return 4;
  auto* device = zwlr_data_control_manager_v1_get_data_device(owner.manager, owner.seat);
  auto* source = zwlr_data_control_manager_v1_create_data_source(owner.manager);
  static const zwlr_data_control_source_v1_listener source_listener{&send, &cancelled};
  zwlr_data_control_source_v1_add_listener(source, &source_listener, &owner);
  for (const auto& type : order) zwlr_data_control_source_v1_offer(source, type.c_str());
  if (owner.primary) {
    zwlr_data_control_device_v1_set_primary_selection(device, source);
  } else {
    zwlr_data_control_device_v1_set_selection(device, source);
  }
  wl_display_roundtrip(display);
  std::printf("ready\n");
  std::fflush(stdout);
  while (!owner.done && wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
