/*
 * Checks with tables of cases how session_kind picks a session kind from a session type and a
 * display value, and which binding line compositor_binding_line suggests for a desktop name or a
 * Hyprland signature. It also checks how portal trigger strings and request and session object
 * paths are built. Each parameterised case passes raw strings into the function under test, null
 * and empty ones included, and compares the result.
 */
#include <gtest/gtest.h>

#include "platform/linux/portal/portal_names.h"
#include "platform/linux/wayland_keys/session_choice.h"

namespace orvane::wayland_keys {
namespace {

// One row of the session table: either input may be null, and expected is what session_kind must
// return for that pair.
struct SessionCase {
  const char* xdg_session_type;
  const char* wayland_display;
  SessionKind expected;
};

class SessionKindTest : public ::testing::TestWithParam<SessionCase> {};

// Per the cases, a session type of wayland or x11 decides on its own; any other or missing type,
// such as tty or null, falls back to whether the display value is non-empty, so empty and null
// both give X11.
TEST_P(SessionKindTest, ChosenByTheSessionNotTheToolkit) {
  EXPECT_EQ(session_kind(GetParam().xdg_session_type, GetParam().wayland_display), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionKindTest,
                         ::testing::Values(SessionCase{"wayland", nullptr, SessionKind::Wayland},
                                           SessionCase{"wayland", "wayland-0", SessionKind::Wayland},
                                           // An X session that happens to run a nested compositor.
                                           SessionCase{"x11", "wayland-1", SessionKind::X11},
                                           SessionCase{"x11", nullptr, SessionKind::X11},
                                           // No session type (a shell started by hand): the display decides.
                                           SessionCase{nullptr, "wayland-0", SessionKind::Wayland},
                                           SessionCase{"tty", "wayland-0", SessionKind::Wayland},
                                           SessionCase{"", "", SessionKind::X11},
                                           SessionCase{nullptr, nullptr, SessionKind::X11}));

struct LineCase {
  const char* current_desktop;
  const char* hyprland_signature;
  const char* expected;
};

class CompositorLineTest : public ::testing::TestWithParam<LineCase> {};

// Per the cases, the desktop name is matched ignoring case, and each colon-separated name is
// compared whole, so foo:river picks river while riverside falls to the sway-style default; a
// non-null signature alone selects the Hyprland line.
TEST_P(CompositorLineTest, NamesTheBindingForThisCompositor) {
  EXPECT_EQ(compositor_binding_line(GetParam().current_desktop, GetParam().hyprland_signature), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositorLineTest,
    ::testing::Values(LineCase{"sway", nullptr, "bindsym Mod4+v exec orvane toggle"},
                      LineCase{nullptr, nullptr, "bindsym Mod4+v exec orvane toggle"},
                      LineCase{"Hyprland", nullptr, "bind = SUPER, V, exec, orvane toggle"},
                      LineCase{"hyprland", nullptr, "bind = SUPER, V, exec, orvane toggle"},
                      LineCase{nullptr, "abc_123", "bind = SUPER, V, exec, orvane toggle"},
                      LineCase{"foo:river", nullptr, "riverctl map normal Super V spawn 'orvane toggle'"},
                      // A name inside another is not a match.
                      LineCase{"riverside", nullptr, "bindsym Mod4+v exec orvane toggle"},
                      LineCase{"labwc:wlroots", nullptr,
                               R"(<keybind key="W-v"><action name="Execute" command="orvane toggle" /></keybind>)"}));

// Modifiers always come out in the fixed order CTRL, ALT, SHIFT, LOGO, joined by plus signs before
// the key; a zero mask leaves just the key.
TEST(PortalNames, TriggerInThePortalTriggerSyntax) {
  EXPECT_EQ(portal::portal_trigger({shell::kModSuper, "v"}), "LOGO+v");
  EXPECT_EQ(portal::portal_trigger({shell::kModSuper | shell::kModShift | shell::kModCtrl | shell::kModAlt, "F12"}),
            "CTRL+ALT+SHIFT+LOGO+F12");
  EXPECT_EQ(portal::portal_trigger({0, "F9"}), "F9");
}

// The unique name loses its leading colon and its dot becomes an underscore, so :1.42 becomes the
// single path segment 1_42 before the token.
TEST(PortalNames, RequestAndSessionPathsFromTheUniqueName) {
  EXPECT_EQ(portal::request_path(":1.42", "orvane_bind_3"),
            "/org/freedesktop/portal/desktop/request/1_42/orvane_bind_3");
  EXPECT_EQ(portal::session_path(":1.7", "t"), "/org/freedesktop/portal/desktop/session/1_7/t");
}

}  // namespace
}  // namespace orvane::wayland_keys
