// An entry written for a program at an awkward path validates by the
// Desktop Entry rules and GLib starts exactly that program: each path below
// holds a real script that leaves a mark when it runs.
#include "desktop/exec_line.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "desktop/autostart.h"
#include "temp_dir.h"

namespace orvane::desktop::test {
namespace {

struct AwkwardPath {
  const char* name;
  const char* folder;  // holds the program
};
void PrintTo(const AwkwardPath& param, std::ostream* out) { *out << param.name; }

class ExecValueTest : public TempDirTest, public ::testing::WithParamInterface<AwkwardPath> {};

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TEST_P(ExecValueTest, ValidatesAndGlibStartsThatVeryProgram) {
  const auto folder = dir / GetParam().folder;
  std::filesystem::create_directories(folder);
  const auto program = folder / "orvane";
  const auto mark = dir / "started";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' \"$0\" > " << shell_quoted(mark.string()) << "\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const auto entry = dir / "app.orvane.Orvane.desktop";
  { std::ofstream(entry) << autostart_entry_text(program); }

  EXPECT_EQ(std::system(("desktop-file-validate " + shell_quoted(entry.string()) + " >&2").c_str()), 0)
      << autostart_entry_text(program);

  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr) << "GLib refuses the entry:\n" << autostart_entry_text(program);
  GError* error = nullptr;
  const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
  g_object_unref(info);
  ASSERT_TRUE(launched) << (error ? error->message : "");
  // Waits for the fact (the mark), not for a time; a program that never
  // runs fails the test as hung.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string started;
  while (started.empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "hung: the program never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(mark);
    std::getline(in, started);
  }
  EXPECT_EQ(started, program.string());
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecValueTest,
                         ::testing::Values(AwkwardPath{"plain", "bin"}, AwkwardPath{"space", "my programs"},
                                           AwkwardPath{"percent", "100%"}, AwkwardPath{"field_code", "a%fb"},
                                           AwkwardPath{"dollar", "$HOME"}, AwkwardPath{"quote", "say \"hi\""},
                                           AwkwardPath{"backtick", "`id`"}, AwkwardPath{"backslash", "a\\b"},
                                           AwkwardPath{"tab", "a\tb"}, AwkwardPath{"all_at_once", "%\"$ \\`x"},
                                           AwkwardPath{"single_quote", "it's"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::desktop::test
