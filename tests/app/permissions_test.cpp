/*
 * Tests is_permitted against an exact allow list. Every listed plugin command passes, and close
 * variants are refused.
 */
#include "app/permissions.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(Permissions, AllowsExactlyTheListedShellCommands) {
  for (const char* allowed :
       {"plugin:sql|load", "plugin:sql|execute", "plugin:sql|select", "plugin:sql|close", "plugin:event|listen",
        "plugin:event|unlisten", "plugin:clipboard-manager|read_text", "plugin:window|show",
        "plugin:window|scale_factor", "plugin:opener|open_url", "plugin:resources|close", "plugin:tray|set_tooltip"}) {
    EXPECT_TRUE(is_permitted(allowed)) << allowed;
  }
  // Refused: other commands of allowed plugins, a change of case, a trailing space, a missing
  // command part, an empty plugin, a missing prefix, an app command and the empty string.
  for (const char* refused :
       {"plugin:clipboard-manager|clear", "plugin:clipboard-manager|write_html", "plugin:window|set_always_on_top",
        "plugin:global-shortcut|register_all", "plugin:global-shortcut|unregister_all", "plugin:sql|drop",
        "plugin:SQL|load", "plugin:sql|load ", "plugin:sql", "plugin:|", "sql|load", "hide_window", ""}) {
    EXPECT_FALSE(is_permitted(refused)) << refused;
  }
}

}  // namespace
}  // namespace orvane::app
