// The settings row's shortcut state carries what the desktop reports where it,
// not Orvane, binds the shortcut (the Wayland portal) or offers no paste.
#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "keys/accelerator.h"
#include "keys/shortcut_registration.h"

namespace orvane::keys {
namespace {

using nlohmann::json;

// Answers notice() with whatever the test stores in told and keeps every other desktop key
// behaviour of FakeDesktopKeys, so each case scripts only the desktop's report.
class NoticeKeys : public test_support::FakeDesktopKeys {
 public:
  shell::DesktopKeysNotice notice() override { return told; }
  shell::DesktopKeysNotice told;
};

// Hands out a pointer to its own keys member, so the test sets keys.told on the app and the
// registration reads that same object.
class NoticeApp : public test_support::FakeApp {
 public:
  shell::DesktopKeys* desktop_keys() override { return &keys; }
  NoticeKeys keys;
};

struct Case {
  const char* name;
  shell::DesktopKeysNotice notice;
  json expected;
};

class DesktopNoticeTest : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopNoticeTest, StateShowsWhatTheDesktopSays) {
  auto app = std::make_shared<NoticeApp>();
  app->keys.told = GetParam().notice;
  ShortcutRegistration registration{[](const shell::AppHandle&, const shell::TrayIconEvent&) {}};
  registration.start(app, kPlatformDefaultSetting);
  // The whole JSON object is compared, so a key a case leaves out, such as desktop_trigger or
  // paste_unavailable, must be absent from the state rather than null.
  EXPECT_EQ(registration.state(), GetParam().expected);
}

// Every case starts from kPlatformDefaultSetting and expects shortcut Super+V. A trigger the
// desktop picked appears beside it instead of replacing it. A missing portal makes registered
// false with the problem as the error. A paste problem leaves the shortcut registered with a null
// error. The last lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopNoticeTest,
    ::testing::Values(
        Case{"NothingToSay", {}, {{"shortcut", "Super+V"}, {"registered", true}, {"error", nullptr}}},
        Case{"TriggerChosenByTheDesktop",
             {.shortcut_trigger = "Meta+V"},
             {{"shortcut", "Super+V"}, {"registered", true}, {"error", nullptr}, {"desktop_trigger", "Meta+V"}}},
        Case{"NoPortalNamesTheCompositorLine",
             {.shortcut_problem = "This desktop offers no global shortcuts to applications",
              .compositor_line = "bindsym Mod4+v exec orvane toggle"},
             {{"shortcut", "Super+V"},
              {"registered", false},
              {"error", "This desktop offers no global shortcuts to applications"},
              {"compositor_line", "bindsym Mod4+v exec orvane toggle"}}},
        Case{"PasteUnavailable",
             {.paste_problem = "no virtual keyboard"},
             {{"shortcut", "Super+V"},
              {"registered", true},
              {"error", nullptr},
              {"paste_unavailable", "no virtual keyboard"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty setting turns the shortcut off. The desktop's problem is then not reported as an error,
// and registered stays false, yet compositor_line still comes through.
TEST(DesktopNoticeOff, ATurnedOffShortcutIsNotCalledUnregisteredByTheDesktop) {
  auto app = std::make_shared<NoticeApp>();
  app->keys.told = {.shortcut_problem = "no portal", .compositor_line = "bindsym Mod4+v exec orvane toggle"};
  ShortcutRegistration registration{[](const shell::AppHandle&, const shell::TrayIconEvent&) {}};
  registration.start(app, "");
  EXPECT_EQ(registration.state(), json({{"shortcut", nullptr},
                                        {"registered", false},
                                        {"error", nullptr},
                                        {"compositor_line", "bindsym Mod4+v exec orvane toggle"}}));
}

}  // namespace
}  // namespace orvane::keys
