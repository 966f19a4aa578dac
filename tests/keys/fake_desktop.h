// An application whose desktop keyboard is scripted: which combinations the
// "desktop" refuses, which window has the focus, and what was typed where.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "keys/accelerator.h"
#include "shell/app.h"

namespace orvane::test_support {

class FakeDesktopKeys : public shell::DesktopKeys {
 public:
  Status grab_shortcut(const shell::Accelerator& combination,
                       std::function<void(const shell::TrayIconEvent&)> on_press) override {
    if (held_by_others.contains(keys::accelerator_label(combination))) return fail("is in use by another application");
    grabbed = keys::accelerator_label(combination);
    press = std::move(on_press);
    return {};
  }
  void release_shortcut() override { grabbed.clear(); }
  std::optional<shell::ForeignWindow> focused_window() override { return focused; }
  Result<bool> type_into(const shell::ForeignWindow& window, const shell::Accelerator& keys) override {
    if (gone.contains(window.id)) return false;
    typed.push_back(std::to_string(window.id) + " " + keys::accelerator_label(keys));
    return true;
  }

  std::set<std::string> held_by_others;
  std::string grabbed;
  std::function<void(const shell::TrayIconEvent&)> press;
  std::optional<shell::ForeignWindow> focused;
  std::set<uint64_t> gone;
  std::vector<std::string> typed;
};

class KeysApp : public shell::App {
 public:
  std::shared_ptr<shell::Window> get_window(std::string_view) override { return nullptr; }
  void emit(std::string_view, const shell::Json&) override {}
  void exit(int) override {}
  void spawn(std::function<void()> task) override { task(); }
  bool has_tray(std::string_view) override { return false; }
  bool remove_tray_by_id(std::string_view) override { return false; }
  Status build_tray(shell::TrayIconOptions) override { return {}; }
  const shell::RgbaImage& default_window_icon() const override { return icon; }
  void set_accessory_activation_policy() override {}
  Result<uintptr_t> add_global_pointer_monitor(std::function<void(const shell::PointerEvent&)>) override {
    return uintptr_t{1};
  }
  shell::DesktopKeys* desktop_keys() override { return &keys; }

  FakeDesktopKeys keys;
  shell::RgbaImage icon;
};

}  // namespace orvane::test_support
