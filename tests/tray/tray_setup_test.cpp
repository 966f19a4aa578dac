/*
 * Tests setup_tray and handle_tray_event against the fake app from the panel fixture. setup_tray
 * builds the tray icon, loads its image, replaces earlier trays and installs the pointer monitor;
 * handle_tray_event routes icon events. The icon image is read relative to the current directory,
 * so tests that care about it switch directories with CurrentDirectory. Only a released click is
 * acted on: left toggles the panel, right exits with status 0, and middle is only logged. Every
 * other event is dropped without a log line.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "panel/panel_fixture.h"
#include "tray/tray_setup.h"

// Set in build_paths.cpp.
extern const char* const orvane_source_dir_path;

namespace orvane::tray::test {
namespace {

using panel::test::PanelFixture;

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Runs the test body with the current directory set to `dir`.
class CurrentDirectory {
 public:
  // Saves the directory before changing it so the destructor can restore it, even when an
  // assertion ends the test early.
  explicit CurrentDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// A button event of kind Click, released by default. The position (2817,24) falls inside the 68x48
// rectangle at (2800,0).
shell::TrayIconEvent click(shell::MouseButton button, shell::MouseButtonState state = shell::MouseButtonState::Up,
                           shell::TrayIconEvent::Kind kind = shell::TrayIconEvent::Kind::Click) {
  shell::TrayIconEvent event;
  event.kind = kind;
  event.id = "orvane-tray";
  event.position = {2817, 24};
  event.rect = {shell::PhysicalPosition{2800, 0}, shell::PhysicalSize{68, 48}};
  event.button = button;
  event.button_state = state;
  return event;
}

using TraySetup = PanelFixture;

// Runs from the source directory so that the project's icon file is found. The decoded image is
// 32x32 with four bytes per pixel, and setup logs only its pid line and the monitor install.
TEST_F(TraySetup, BuildsTrayIconAndInstallsMonitor) {
  const CurrentDirectory cwd(orvane_source_dir_path);
  ASSERT_TRUE(setup_tray(app));

  ASSERT_TRUE(app->trays.contains("orvane-tray"));
  const auto& options = app->trays.at("orvane-tray");
  EXPECT_EQ(options.tooltip, "Orvane");
  EXPECT_TRUE(options.icon_as_template);
  EXPECT_EQ(options.icon.width, 32u);
  EXPECT_EQ(options.icon.height, 32u);
  EXPECT_EQ(options.icon.pixels.size(), 32u * 32u * 4u);
  EXPECT_EQ(panel().app_handle(), app);
  EXPECT_THAT(log_lines(), ElementsAre(fmt::format("setup_tray pid={}", ::getpid()),
                                       "install_global_click_monitor: monitor=0xbeef"));
}

// dir is the fixture's empty temporary directory, so no icon file exists there.
TEST_F(TraySetup, MissingIconFileFallsBackToDefaultIcon) {
  const CurrentDirectory cwd(dir);
  ASSERT_TRUE(setup_tray(app));
  EXPECT_EQ(app->trays.at("orvane-tray").icon.pixels, app->default_icon.pixels);
}

// The file starts with a PNG signature, but the rest does not decode, so setup falls back to the
// default icon.
TEST_F(TraySetup, UndecodableIconFileFallsBackToDefaultIcon) {
  std::filesystem::create_directories(dir / "icons");
  std::ofstream(dir / "icons/32x32.png") << "\x89PNG\r\n\x1a\n this is not an image";
  const CurrentDirectory cwd(dir);
  ASSERT_TRUE(setup_tray(app));
  EXPECT_EQ(app->trays.at("orvane-tray").icon.pixels, app->default_icon.pixels);
  EXPECT_EQ(log_lines().size(), 2u);  // nothing about the icon
}

// The second call logs its pid line, then removes the tray the first call built under its own id,
// then skips the monitor install. That makes five lines in all, and leaves one tray and one
// handler.
TEST_F(TraySetup, SecondSetupReplacesTrayAndKeepsFirstMonitor) {
  ASSERT_TRUE(setup_tray(app));
  ASSERT_TRUE(setup_tray(app));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "removed existing tray by custom id");
  EXPECT_EQ(lines[4], "install_global_click_monitor: already installed; skipping");
  EXPECT_EQ(app->monitor_handlers.size(), 1u);
  EXPECT_EQ(app->trays.size(), 1u);
}

// A tray under the id main is removed as well, and that removal is logged right after the pid
// line.
TEST_F(TraySetup, RemovesTrayDeclaredByConfiguration) {
  app->trays["main"] = {};
  ASSERT_TRUE(setup_tray(app));
  EXPECT_EQ(log_lines().at(1), "removed existing tray by default id");
  EXPECT_FALSE(app->trays.contains("main"));
}

// A missing main window is logged but does not stop setup: the monitor is still installed.
TEST_F(TraySetup, MissingMainWindowIsLoggedAndSetupGoesOn) {
  app->window.reset();
  ASSERT_TRUE(setup_tray(app));
  EXPECT_THAT(log_lines(),
              ElementsAre(StartsWith("setup_tray pid="), "setup_tray: main window not found; panel setup skipped",
                          "install_global_click_monitor: monitor=0xbeef"));
}

// A failed tray build is returned as the error, and the panel's app handle stays null.
TEST_F(TraySetup, TrayBuildFailureIsReturned) {
  app->build_result = fail("no tray host");
  const auto status = setup_tray(app);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "no tray host");
  EXPECT_EQ(panel().app_handle(), nullptr);
}

// lines[0] and lines[1] come from setup. The click log then records the position to one decimal
// place and the rectangle with a Physical tag, before toggle_window shows the panel.
TEST_F(TraySetup, ReleaseOfLeftButtonLogsAndTogglesThroughTheIconHandler) {
  ASSERT_TRUE(setup_tray(app));
  app->trays.at("orvane-tray").on_event(click(shell::MouseButton::Left));
  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2],
            "tray_click id=\"orvane-tray\" button=Left pos=(2817.0,24.0) "
            "rect_pos=Physical(PhysicalPosition { x: 2800, y: 0 }) "
            "rect_size=Physical(PhysicalSize { width: 68, height: 48 })");
  EXPECT_EQ(lines[3], "toggle_window: WINDOW_VISIBLE=false");
  EXPECT_EQ(lines.back(), "show_panel_window: window.show + set_focus");
  EXPECT_TRUE(panel().visible());
}

// Called without setup_tray; a middle release is only logged. 10.26 prints as 10.3 and -3 as -3.0,
// and a logical rectangle is tagged Logical with float fields.
TEST_F(TraySetup, LogicalRectangleIsLoggedAsLogical) {
  auto event = click(shell::MouseButton::Middle);
  event.position = {10.26, -3};
  event.rect = {shell::LogicalPosition{1400, 0.5}, shell::LogicalSize{34, 24}};
  handle_tray_event(app, event);
  EXPECT_THAT(log_lines(), ElementsAre("tray_click id=\"orvane-tray\" button=Middle pos=(10.3,-3.0) "
                                       "rect_pos=Logical(LogicalPosition { x: 1400.0, y: 0.5 }) "
                                       "rect_size=Logical(LogicalSize { width: 34.0, height: 24.0 })"));
  EXPECT_TRUE(window().calls.empty());
  EXPECT_TRUE(app->exit_statuses.empty());
}

// The panel is made visible first, to show that a right release exits with 0 without toggling or
// hiding; the click log is the only line written.
TEST_F(TraySetup, RightReleaseExitsWithZeroWhateverThePanelState) {
  set_flags(true, clock_ms);
  handle_tray_event(app, click(shell::MouseButton::Right));
  EXPECT_THAT(app->exit_statuses, ElementsAre(0));
  EXPECT_THAT(log_lines(), ElementsAre(StartsWith("tray_click id=\"orvane-tray\" button=Right")));
}

// A named event that handle_tray_event must ignore.
struct IgnoredEvent {
  std::string name;
  shell::TrayIconEvent event;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IgnoredEvent& c, std::ostream* os) { *os << c.name; }

class TrayIgnoredEvents : public PanelFixture, public ::testing::WithParamInterface<IgnoredEvent> {};

// Ignored events leave no trace at all, not even the tray_click log line that released clicks
// produce.
TEST_P(TrayIgnoredEvents, DoNothing) {
  handle_tray_event(app, GetParam().event);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_TRUE(window().calls.empty());
  EXPECT_TRUE(app->exit_statuses.empty());
}

// Left-button presses and right-button presses, plus the DoubleClick, Enter, Move and Leave kinds
// with a released left button.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayIgnoredEvents,
    ::testing::Values(IgnoredEvent{"LeftPress", click(shell::MouseButton::Left, shell::MouseButtonState::Down)},
                      IgnoredEvent{"RightPress", click(shell::MouseButton::Right, shell::MouseButtonState::Down)},
                      IgnoredEvent{"DoubleClick", click(shell::MouseButton::Left, shell::MouseButtonState::Up,
                                                        shell::TrayIconEvent::Kind::DoubleClick)},
                      IgnoredEvent{"Enter", click(shell::MouseButton::Left, shell::MouseButtonState::Up,
                                                  shell::TrayIconEvent::Kind::Enter)},
                      IgnoredEvent{"Move", click(shell::MouseButton::Left, shell::MouseButtonState::Up,
                                                 shell::TrayIconEvent::Kind::Move)},
                      IgnoredEvent{"Leave", click(shell::MouseButton::Left, shell::MouseButtonState::Up,
                                                  shell::TrayIconEvent::Kind::Leave)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::tray::test
