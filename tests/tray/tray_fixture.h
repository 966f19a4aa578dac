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

#include "tray/testing.h"
#include "support/fake_shell.h"

namespace orvane::tray::test {
using namespace orvane::test_support;
}  // namespace orvane::tray::test

namespace orvane::tray::test {

// A missing file reads as no lines, so tests that expect nothing logged pass whether or not the
// log file was ever created.
inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TrayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in the buffer itself, so dir takes the name of the directory it
    // created.
    char pattern[] = "/tmp/orvane-tray-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    log_path = dir / "debug.log";
    ::setenv("ORVANE_DEBUG_LOG", log_path.c_str(), 1);
    // The flags and app handle are process-wide and other tests change them, so they are reset
    // before each test.
    orvane::tray::testing::reset_panel_state();
    // The lambda reads clock_ms on each call, so a test can change clock_ms midway and later reads
    // see the new value.
    orvane::tray::testing::set_clock([this] { return clock_ms; });
    app = std::make_shared<FakeApp>();
  }

  void TearDown() override {
    // The installed lambda holds this, so it is replaced before the fixture goes away.
    orvane::tray::testing::set_clock({});
    orvane::tray::testing::reset_panel_state();
    ::unsetenv("ORVANE_DEBUG_LOG");
    std::error_code ignored;
    // Errors are ignored so that a cleanup failure cannot fail the test.
    std::filesystem::remove_all(dir, ignored);
  }

  std::vector<std::string> log_lines() const { return read_lines(log_path); }
  // Dereferences app->window, so a test that resets the window must not call this afterwards.
  FakeWindow& window() { return *app->window; }

  std::filesystem::path dir;
  std::filesystem::path log_path;
  // Far from zero, so offsets such as clock_ms - 5000 stay positive and 0 keeps its meaning of no
  // recorded show.
  uint64_t clock_ms = 1'700'000'000'000;
  std::shared_ptr<FakeApp> app;
};

}  // namespace orvane::tray::test
