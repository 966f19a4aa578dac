// An application that records the events it is asked to emit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.h"

namespace orvane::testing {

struct EmittedEvent {
  std::string name;
  shell::Json payload;
};

class FakeApp : public shell::App {
 public:
  // Each of the next `count` emissions throws (after being recorded as
  // attempted), as a broken event channel might.
  void throw_on_emits(int count) { std::lock_guard lock(mutex_); emits_to_throw_ = count; }

  void emit(std::string_view event, const shell::Json& payload) override {
    std::lock_guard lock(mutex_);
    ++emit_attempts_;
    if (emits_to_throw_ > 0) {
      --emits_to_throw_;
      throw std::runtime_error("fake app: emit exploded");
    }
    events_.push_back({std::string(event), payload});
    emitted_.notify_all();
  }

  // Waits until at least `count` events were emitted or `deadline` passed.
  std::vector<EmittedEvent> wait_for_events(size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    emitted_.wait_for(lock, deadline, [&] { return events_.size() >= count; });
    return events_;
  }

  int emit_attempts() {
    std::lock_guard lock(mutex_);
    return emit_attempts_;
  }

  std::shared_ptr<shell::Window> get_window(std::string_view) override { return nullptr; }
  void exit(int) override {}
  void spawn(std::function<void()> task) override { task(); }
  bool has_tray(std::string_view) override { return false; }
  bool remove_tray_by_id(std::string_view) override { return false; }
  Status build_tray(shell::TrayIconOptions) override { return {}; }
  void update_tray(std::string_view, shell::TrayIconAppearance) override {}
  const shell::RgbaImage& default_window_icon() const override { return icon_; }
  void set_accessory_activation_policy() override {}
  Result<uintptr_t> add_global_pointer_monitor(std::function<void(const shell::PointerEvent&)>) override {
    return fail("no pointer monitor in tests");
  }

 private:
  std::mutex mutex_;
  std::condition_variable emitted_;
  std::vector<EmittedEvent> events_;
  int emits_to_throw_ = 0;
  int emit_attempts_ = 0;
  shell::RgbaImage icon_;
};

}  // namespace orvane::testing
