/*
 * Tests the autostart desktop entry. The tests cover how autostart_entry_text quotes the program
 * path in its Exec line, and how make_autostart_agree writes, rewrites or removes the entry file
 * to match a wanted on or off. They also check that autostart_entry_path follows XDG_CONFIG_HOME
 * or falls back to HOME, and that running_executable names this test binary.
 */
#include "desktop/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace orvane::desktop::test {
namespace {

// A missing or unreadable file reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Searches for "\nExec=", so an Exec key on the very first line is not found. The 6 is the length
// of that marker. With no later newline, end is npos and substr takes the rest.
std::string exec_line(const std::string& entry) {
  const auto start = entry.find("\nExec=");
  if (start == std::string::npos) return "";
  const auto end = entry.find('\n', start + 1);
  return entry.substr(start + 6, end - start - 6);
}

struct ExecCase {
  const char* name;
  const char* path;
  const char* exec;
};

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecQuoting, TheExecLineStartsExactlyThatProgram) {
  EXPECT_EQ(exec_line(autostart_entry_text(GetParam().path)), GetParam().exec);
}

// The expected strings are C++ literals, so each backslash is doubled. A plain path stays bare,
// and a space forces double quotes. A percent becomes %% and gets an env prefix. The Dollar row
// expects the file to hold two backslashes before $. A backslash becomes four in the file, and a
// tab is written as the two characters \t.
INSTANTIATE_TEST_SUITE_P(Paths, ExecQuoting,
                         ::testing::Values(ExecCase{"Plain", "/usr/local/bin/orvane", "/usr/local/bin/orvane"},
                                           ExecCase{"Space", "/home/a b/orvane", "\"/home/a b/orvane\""},
                                           ExecCase{"Percent", "/opt/100%/orvane", "env \"/opt/100%%/orvane\""},
                                           ExecCase{"Dollar", "/opt/$x/orvane", "\"/opt/\\\\$x/orvane\""},
                                           ExecCase{"Quote", "/opt/\"q\"/orvane", "\"/opt/\\\\\"q\\\\\"/orvane\""},
                                           ExecCase{"Backslash", "/opt/a\\b/orvane", "\"/opt/a\\\\\\\\b/orvane\""},
                                           ExecCase{"Tab", "/opt/a\tb/orvane", "\"/opt/a\\tb/orvane\""}),
                         [](const auto& info) { return info.param.name; });

class AutostartTest : public TempDirTest {};

TEST_F(AutostartTest, OnWritesTheEntryAndOffRemovesIt) {
  // The config/autostart folders do not exist yet, so the call must create them.
  const auto entry = dir / "config" / "autostart" / kDesktopEntryName;
  ASSERT_TRUE(make_autostart_agree(true, entry, "/opt/orvane/bin/orvane"));
  const std::string text = read_file(entry);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_EQ(exec_line(text), "/opt/orvane/bin/orvane");
  // No leftover temporary file may stay beside the entry.
  EXPECT_FALSE(std::filesystem::exists(entry.string() + ".partial"));

  ASSERT_TRUE(make_autostart_agree(false, entry, "/opt/orvane/bin/orvane"));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(make_autostart_agree(false, entry, "/opt/orvane/bin/orvane")) << "nothing to remove is no error";
}

TEST_F(AutostartTest, AnEntryFromAnotherPlaceIsRewrittenToTheRunningProgram) {
  const auto entry = dir / "autostart" / kDesktopEntryName;
  // A second call with another program path must replace the Exec line, not keep the first.
  ASSERT_TRUE(make_autostart_agree(true, entry, "/old/place/orvane"));
  ASSERT_TRUE(make_autostart_agree(true, entry, "/new/place/orvane"));
  EXPECT_EQ(exec_line(read_file(entry)), "/new/place/orvane");
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReportedNotIgnored) {
  { std::ofstream(dir / "autostart") << "a file where the folder should be"; }
  // A plain file named autostart blocks the folder, so the entry cannot be written.
  const auto written = make_autostart_agree(true, dir / "autostart" / kDesktopEntryName, "/usr/bin/orvane");
  ASSERT_FALSE(written);
  // The error has to name the autostart location so the user can find it.
  EXPECT_NE(written.error().find("autostart"), std::string::npos);
}

TEST_F(AutostartTest, ThePathFollowsXdgConfigHomeAndFallsBackToHome) {
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  // An absolute XDG_CONFIG_HOME is used as the config root.
  EXPECT_EQ(autostart_entry_path(), std::filesystem::path("/x/config/autostart/app.orvane.Orvane.desktop"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/u", 1);
  // A relative XDG_CONFIG_HOME is ignored and the path falls back to HOME/.config.
  EXPECT_EQ(autostart_entry_path(), std::filesystem::path("/home/u/.config/autostart/app.orvane.Orvane.desktop"));
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(RunningExecutable, IsTheAbsolutePathOfThisTest) {
  const auto path = running_executable();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->is_absolute());
  // The name the test build gives this binary.
  EXPECT_EQ(path->filename(), "orvane_desktop_tests");
}

}  // namespace
}  // namespace orvane::desktop::test
