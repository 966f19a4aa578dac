// Start at login when the autostart entry cannot be made to agree with the
// stored setting: at start, the tray's check mark, the stored row the page
// shows and the reason beside it say what is true on disk, never what was
// asked.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "desktop/desktop_settings.h"
#include "settings/settings_store.h"
#include "temp_dir.h"

namespace orvane::desktop::test {
namespace {

// One way the autostart entry can be kept from matching the stored setting, and what restore must
// then report.
struct Fault {
  const char* name;
  // The value stored and already shown before restore runs.
  bool wanted;
  // Makes the entry impossible to write or remove; false when this user
  // cannot be stopped that way (root ignores permissions).
  std::function<bool(const std::filesystem::path& entry)> make;
  // What restore must leave in the state and the stored row: the truth on disk.
  bool on_disk;
  // A fragment the stored reason must contain.
  const char* reason;
};
void PrintTo(const Fault& param, std::ostream* out) { *out << param.name; }

class StartAtLoginFault : public TempDirTest, public ::testing::WithParamInterface<Fault> {
 protected:
  // Its own flags; only launch_at_login is examined.
  DesktopState state{std::make_shared<clipboard::CaptureFlags>()};
};

TEST_P(StartAtLoginFault, AtStartWhatIsOnDiskIsShownWithTheReason) {
  const DesktopPaths paths{.config_dir = dir / "config",
                           .autostart_entry = dir / "xdg" / "autostart" / "app.orvane.Orvane.desktop",
                           .executable = "/opt/orvane/orvane"};
  // The database sits in config, apart from the xdg tree the faults damage, so storing still
  // works.
  const settings::SettingsStore store(paths.config_dir);
  // The wish is stored before the fault is made; when the fault cannot stop this user, the row is
  // skipped, not failed.
  ASSERT_TRUE(store.set(kLaunchAtLoginKey, GetParam().wanted ? "true" : "false"));
  if (!GetParam().make(paths.autostart_entry)) GTEST_SKIP() << "permissions do not stop this user";
  // The state starts out showing the wish, so the check below sees restore change it.
  state.launch_at_login.store(GetParam().wanted);

  restore_desktop_settings(state, paths);

  EXPECT_EQ(state.launch_at_login.load(), GetParam().on_disk) << "the tray's check mark";
  // The stored row is rewritten to what is on disk, not what was asked.
  EXPECT_EQ(store.get(kLaunchAtLoginKey).value(), GetParam().on_disk ? "true" : "false") << "the row the page reads";
  const auto problem = store.get(kLaunchAtLoginProblemKey).value();
  ASSERT_TRUE(problem.has_value());
  // The reason starts by saying which way the setting really ended up.
  EXPECT_TRUE(problem->starts_with(GetParam().on_disk ? "Start at login is on: " : "Start at login is off: "))
      << *problem;
  EXPECT_NE(problem->find(GetParam().reason), std::string::npos) << *problem;
  // TempDirTest points the debug log at this file inside the test directory.
  std::ifstream log(dir / "debug.log");
  const std::string logged{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(logged.find(*problem), std::string::npos) << "the log says why too";

  // Once the entry can be written again, the next start clears the reason.
  std::error_code ignored;
  // Write permission must come back before remove_all can empty a read-only folder; errors are
  // ignored because not every row made one.
  std::filesystem::permissions(paths.autostart_entry.parent_path(), std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(dir / "xdg");
  restore_desktop_settings(state, paths);
  // A cleared reason is stored as an empty string, not removed.
  EXPECT_EQ(store.get(kLaunchAtLoginProblemKey).value(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartAtLoginFault,
    ::testing::Values(Fault{"on_but_autostart_is_a_file", true,
                            [](const auto& entry) {
                              // The xdg folder exists, but autostart inside it is a file, so the
                              // folder cannot be created.
                              std::filesystem::create_directories(entry.parent_path().parent_path());
                              std::ofstream(entry.parent_path()) << "a file where the folder should be";
                              return true;
                            },
                            false, "cannot create"},
                      Fault{"on_but_the_entry_is_a_folder", true,
                            [](const auto& entry) {
                              // The entry path is a non-empty folder, so no file can be written in
                              // its place.
                              std::filesystem::create_directories(entry / "inside");
                              return true;
                            },
                            false, "cannot write"},
                      Fault{"on_but_autostart_is_read_only", true,
                            [](const auto& entry) {
                              std::filesystem::create_directories(entry.parent_path());
                              // Read and execute only: the folder can be listed, but no file can
                              // be created in it.
                              std::filesystem::permissions(entry.parent_path(), std::filesystem::perms::owner_read |
                                                                                    std::filesystem::perms::owner_exec);
                              // Root ignores the missing write bit, so the row is skipped for it.
                              return ::geteuid() != 0;
                            },
                            false, "cannot write"},
                      Fault{"off_but_the_entry_cannot_be_removed", false,
                            [](const auto& entry) {
                              std::filesystem::create_directories(entry.parent_path());
                              // An entry exists first, and then its folder is made read-only, so
                              // the entry cannot be unlinked and start at login stays on.
                              std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Orvane\nExec=orvane\n";
                              std::filesystem::permissions(entry.parent_path(), std::filesystem::perms::owner_read |
                                                                                    std::filesystem::perms::owner_exec);
                              return ::geteuid() != 0;
                            },
                            true, "cannot remove"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::desktop::test
