// Recording stand-ins for the shell, for tests of the core logic. One thread
// at a time, except where a member says otherwise.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shell/app.h"
#include "shell/window.h"

namespace orvane::test_support {

class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  Status show() override { return record("show", show_result); }
  Status hide() override { return record("hide", hide_result); }
  Status set_focus() override { return record("set_focus", focus_result); }
  Status set_position(shell::LogicalPosition p) override {
    return record(fmt::format("set_position({},{})", p.x, p.y), position_result);
  }
  Status set_size(shell::LogicalSize s) override {
    return record(fmt::format("set_size({}x{})", s.width, s.height), size_result);
  }
  Result<std::vector<shell::Monitor>> available_monitors() override { return monitors; }
  Result<std::optional<shell::Monitor>> current_monitor() override { return current; }
  Result<shell::Frame> frame() override { return frame_result; }
  Status set_shape(const std::vector<shell::LogicalRect>& rects) override {
    shapes.push_back(rects);
    return shape_result;
  }

  std::vector<std::string> calls;
  Status show_result, hide_result, focus_result, position_result, size_result, shape_result;
  std::vector<std::vector<shell::LogicalRect>> shapes;
  Result<std::vector<shell::Monitor>> monitors = std::vector<shell::Monitor>{};
  Result<std::optional<shell::Monitor>> current = std::optional<shell::Monitor>{};
  Result<shell::Frame> frame_result = shell::Frame{};

 private:
  Status record(std::string call, const Status& result) {
    calls.push_back(std::move(call));
    return result;
  }
  std::string label_;
};

struct Emitted {
  std::string event;
  shell::Json payload;
};

class FakeApp : public shell::App {
 public:
  std::function<void(const std::function<void()>&)> main_thread;

  FakeApp() : window(std::make_shared<FakeWindow>()) {
    default_icon.width = 1;
    default_icon.height = 1;
    default_icon.pixels = {1, 2, 3, 4};
  }

  std::shared_ptr<shell::Window> get_window(std::string_view label) override {
    if (window && window->label() == label) return window;
    for (const auto& other : other_windows) {
      if (other->label() == label) return other;
    }
    return nullptr;
  }
  // Safe from any thread: the clipboard monitor emits from its own.
  void emit(std::string_view event, const shell::Json& payload) override {
    std::lock_guard lock(emit_mutex_);
    ++emit_attempts_;
    if (emits_to_throw_ > 0) {
      --emits_to_throw_;
      throw std::runtime_error("fake app: emit exploded");
    }
    emitted.push_back({std::string(event), payload});
    emitted_changed_.notify_all();
  }
  // Parsed back, so tests read every event the same way.
  void emit_payload(std::string_view event, shell::EventPayload payload) override {
    emit(event, shell::Json::parse(payload.whole_json()));
  }

  // Each of the next `count` emissions throws (after being counted as
  // attempted), as a broken event channel might.
  void throw_on_emits(int count) {
    std::lock_guard lock(emit_mutex_);
    emits_to_throw_ = count;
  }

  int emit_attempts() {
    std::lock_guard lock(emit_mutex_);
    return emit_attempts_;
  }

  // What was emitted once at least `count` events were, or when `deadline`
  // passed; for events emitted by another thread.
  std::vector<Emitted> wait_for_events(size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(emit_mutex_);
    emitted_changed_.wait_for(lock, deadline, [&] { return emitted.size() >= count; });
    return emitted;
  }
  void exit(int status) override { exit_statuses.push_back(status); }
  // Runs the task at once, so a test sees its outcome when the call returns.
  void spawn(std::function<void()> task) override {
    ++spawned;
    task();
  }
  // Through `main_thread` when a test gives one (to see what is handed to
  // the main thread), else here.
  void run_on_main_thread(const std::function<void()>& work) override {
    if (main_thread) {
      main_thread(work);
    } else {
      work();
    }
  }
  bool has_tray(std::string_view id) override { return trays.contains(std::string(id)); }
  bool remove_tray_by_id(std::string_view id) override { return trays.erase(std::string(id)) > 0; }
  Status build_tray(shell::TrayIconOptions options) override {
    if (!build_result) return build_result;
    trays[options.id] = options;
    return {};
  }
  void update_tray(std::string_view id, shell::TrayIconAppearance appearance) override {
    tray_updates.emplace_back(std::string(id), std::move(appearance));
  }
  const shell::RgbaImage& default_window_icon() const override { return default_icon; }
  void set_accessory_activation_policy() override {}
  Result<uintptr_t> add_global_pointer_monitor(std::function<void(const shell::PointerEvent&)> handler) override {
    monitor_handlers.push_back(std::move(handler));
    return monitor_result;
  }

  std::vector<std::string> emitted_names() const {
    std::vector<std::string> names;
    for (const auto& e : emitted) names.push_back(e.event);
    return names;
  }

  std::shared_ptr<FakeWindow> window;  // "main"; null for an application without it
  std::vector<std::shared_ptr<FakeWindow>> other_windows;
  int spawned = 0;
  std::vector<Emitted> emitted;
  std::vector<int> exit_statuses;
  std::map<std::string, shell::TrayIconOptions> trays;
  std::vector<std::pair<std::string, shell::TrayIconAppearance>> tray_updates;
  Status build_result;
  shell::RgbaImage default_icon;
  std::vector<std::function<void(const shell::PointerEvent&)>> monitor_handlers;
  Result<uintptr_t> monitor_result = uintptr_t{0xbeef};

 private:
  std::mutex emit_mutex_;
  std::condition_variable emitted_changed_;
  int emits_to_throw_ = 0;
  int emit_attempts_ = 0;
};

}  // namespace orvane::test_support
