// An application whose desktop keyboard is scripted: which combinations the
// "desktop" refuses, which window has the focus, and what was typed where.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "keys/accelerator.h"
#include "shell/app.h"
#include "support/fake_shell.h"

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

// The shared fake application, with a desktop that has keys.
class KeysApp : public FakeApp {
 public:
  shell::DesktopKeys* desktop_keys() override { return &keys; }

  FakeDesktopKeys keys;
};

}  // namespace orvane::test_support
