// Each test starts from the initial panel state, a clock it controls and a
// diagnostic log of its own in a fresh temporary directory.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panel/panel.h"
#include "panel/test_support.h"
#include "support/fake_shell.h"

namespace orvane::panel::test {
using namespace orvane::test_support;
}  // namespace orvane::panel::test

namespace orvane::panel::test {

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-panel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    log_path = dir / "debug.log";
    ::setenv("ORVANE_DEBUG_LOG", log_path.c_str(), 1);
    orvane::panel::test_support::PanelProbe::reset();
    orvane::panel::test_support::set_clock([this] { return clock_ms; });
    app = std::make_shared<FakeApp>();
  }

  void TearDown() override {
    orvane::panel::test_support::set_clock({});
    orvane::panel::test_support::PanelProbe::reset();
    ::unsetenv("ORVANE_DEBUG_LOG");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::vector<std::string> log_lines() const { return read_lines(log_path); }
  static Panel& panel() { return the_panel(); }
  // The flags as a test starts from them, bypassing show and hide.
  static void set_flags(bool visible, uint64_t shown_at_ms, bool pointer_inside = false) {
    orvane::panel::test_support::PanelProbe::set(visible, shown_at_ms, pointer_inside);
  }
  FakeWindow& window() { return *app->window; }

  std::filesystem::path dir;
  std::filesystem::path log_path;
  uint64_t clock_ms = 1'700'000'000'000;
  std::shared_ptr<FakeApp> app;
};

}  // namespace orvane::panel::test
