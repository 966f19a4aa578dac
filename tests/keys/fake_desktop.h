// An application whose desktop keyboard is scripted: which combinations the
// "desktop" refuses, which window has the focus, and what was typed where.
#pragma once

#include <map>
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
    if (focus_asks_needed > 0 && focus_asks < focus_asks_needed) {
      typed.push_back("typed before the focus came");
    }
    typed.push_back(std::to_string(window.id) + " " + keys::accelerator_label(keys));
    order.push_back("type");
    return true;
  }
  std::optional<shell::ForeignWindow> window_now(const shell::ForeignWindow& remembered) override {
    if (gone.contains(remembered.id)) return std::nullopt;
    if (auto replaced = replaced_by.find(remembered.id); replaced != replaced_by.end()) return replaced->second;
    return remembered;
  }
  // The focus arrives only after `focus_asks_needed` looks; never when it is
  // negative.
  bool request_focus(const shell::ForeignWindow&) override { return true; }
  bool has_focus(const shell::ForeignWindow&) override {
    ++focus_asks;
    return focus_asks_needed >= 0 && focus_asks >= focus_asks_needed;
  }
  void hold_typing() override { order.push_back("hold"); }
  void release_typing() override { order.push_back("release"); }
  bool wait_until_pasted(std::chrono::milliseconds) override {
    order.push_back("wait for the paste");
    return true;
  }
  Status copy_clipboard_to_primary() override {
    if (!primary_works) return fail("no primary here");
    typed.push_back("primary");
    return {};
  }

  std::set<std::string> held_by_others;
  std::string grabbed;
  std::function<void(const shell::TrayIconEvent&)> press;
  std::optional<shell::ForeignWindow> focused;
  std::set<uint64_t> gone;
  std::map<uint64_t, shell::ForeignWindow> replaced_by;  // the id now names another window
  int focus_asks_needed = 0;
  int focus_asks = 0;
  bool primary_works = true;
  std::vector<std::string> order;  // holding typing, typing, waiting, in turn
  std::vector<std::string> typed;
};

// The shared fake application, with a desktop that has keys.
class KeysApp : public FakeApp {
 public:
  shell::DesktopKeys* desktop_keys() override { return &keys; }

  FakeDesktopKeys keys;
};

}  // namespace orvane::test_support
