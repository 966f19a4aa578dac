// A shell that records what the core asks of it, for tests of core logic.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app.h"

namespace orvane::testing {

// Records each state-changing call by name in calls and reports success. The monitor and frame
// queries return empty or default values.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  Status show() override { return record("show"); }
  Status hide() override { return record("hide"); }
  Status set_focus() override { return record("set_focus"); }
  Status set_position(shell::LogicalPosition) override { return record("set_position"); }
  Status set_size(shell::LogicalSize) override { return record("set_size"); }
  Result<std::vector<shell::Monitor>> available_monitors() override { return std::vector<shell::Monitor>{}; }
  Result<std::optional<shell::Monitor>> current_monitor() override { return std::optional<shell::Monitor>{}; }
  Result<shell::Frame> frame() override { return shell::Frame{}; }

  // Tests read this directly, for example to count the "hide" entries.
  std::vector<std::string> calls;

 private:
  Status record(std::string call) {
    calls.push_back(std::move(call));
    return {};
  }
  std::string label_;
};

// Keeps windows in a plain vector, records emitted events and the exit status, and runs spawned
// tasks inline.
class FakeApp : public shell::App {
 public:
  // A linear search by label that returns the first match, or nullptr when no window matches.
  std::shared_ptr<shell::Window> get_window(std::string_view label) override {
    for (auto& w : windows) {
      if (w->label() == label) return w;
    }
    return nullptr;
  }
  // emitted is appended under mutex, so a reader on another thread must take the same lock.
  void emit(std::string_view event, const shell::Json& payload) override {
    std::lock_guard lock(mutex);
    emitted.emplace_back(std::string(event), payload);
  }
  // exit only records the status. -1 in exit_status means exit was never called.
  void exit(int status) override { exit_status = status; }
  // Runs tasks at once, so a test sees the reply when dispatch returns.
  void spawn(std::function<void()> task) override {
    // The count lets a test check how many tasks were handed to the app, even though each one has
    // already run.
    ++spawned;
    task();
  }
  bool has_tray(std::string_view) override { return false; }
  bool remove_tray_by_id(std::string_view) override { return false; }
  Status build_tray(shell::TrayIconOptions) override { return {}; }
  const shell::RgbaImage& default_window_icon() const override { return icon; }
  void set_accessory_activation_policy() override {}
  // Returns a fixed handle of 1 and never calls the callback, so no pointer events ever arrive.
  Result<uintptr_t> add_global_pointer_monitor(std::function<void(const shell::PointerEvent&)>) override {
    return uintptr_t{0x1};
  }

  std::vector<std::shared_ptr<FakeWindow>> windows;
  std::mutex mutex;
  std::vector<std::pair<std::string, shell::Json>> emitted;
  int exit_status = -1;
  int spawned = 0;
  // 32 × 32 pixels at 4 bytes each: 4096 zero bytes.
  shell::RgbaImage icon{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
};

}  // namespace orvane::testing
