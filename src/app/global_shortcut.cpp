/*
 * Wires up the global shortcut. A single registration object, whose trigger toggles the panel with
 * the triggering event, serves the page through a plugin offering register, unregister and
 * is_registered. start_desktop_keys starts that registration with the stored shortcut.
 */
#include "app/global_shortcut.h"

#include "keys/accelerator.h"
#include "keys/paste_target.h"
#include "keys/stored_setting.h"
#include "panel/panel.h"
#include "sql/config_dir.h"

namespace orvane::app {

std::shared_ptr<keys::ShortcutRegistration> make_shortcut_registration() {
  return std::make_shared<keys::ShortcutRegistration>(
      [](const shell::AppHandle& app, const shell::TrayIconEvent& at) { panel::toggle_window(app, at); });
}

shell::Plugin global_shortcut_plugin(const std::shared_ptr<keys::ShortcutRegistration>& registration) {
  return {.name = "global-shortcut",
          .handle = [registration](std::string_view command, const shell::Json& args) -> Result<shell::Json> {
            if (command == "register") {
              if (!args.contains("shortcut") || !args["shortcut"].is_string()) {
                return fail("invalid args `shortcut` for command `register`: expected a string");
              }
              return registration->change(args["shortcut"].get<std::string>());
            }
            if (command == "unregister") return registration->turn_off();
            if (command == "is_registered") return registration->state();
            // Any other command name fails with a not-found message.
            return fail("plugin:global-shortcut|" + std::string(command) + " not found");
          }};
}

void start_desktop_keys(const shell::AppHandle& app, keys::ShortcutRegistration& registration) {
  // This is set before the registration starts, so each showing of the panel first records the
  // window to paste back into.
  panel::the_panel().set_before_show([](shell::App& shown) { keys::remember_paste_target(shown); });
  const auto stored = keys::read_stored_setting(sql::default_config_dir(), "global_shortcut");
  // With no stored global_shortcut setting, the platform default is registered.
  registration.start(app, stored.value_or(std::string(keys::kPlatformDefaultSetting)));
}

}  // namespace orvane::app
