#include "desktop/tray_menu.h"

#include <algorithm>
#include <string>

#include "clipboard/capture_pause.h"
#include "diagnostics/debug_log.h"
#include "panel/panel.h"
#include "tray/icon_file.h"
#include "tray/tray_setup.h"

namespace orvane::desktop {
namespace {

using Item = shell::TrayMenuItem;

shell::RgbaImage base_icon(const shell::App& app) {
  if (auto image = tray::read_png_icon(std::string(tray::TRAY_ICON_PATH))) return std::move(*image);
  return app.default_window_icon();
}

}  // namespace

std::vector<shell::TrayMenuItem> tray_menu_items(bool paused, bool launch_at_login) {
  return {
      Item{.id = std::string(kMenuOpen), .label = "Open Orvane"},
      Item{
          .id = std::string(kMenuPauseCapture), .label = "Pause capture", .kind = Item::Kind::Check, .checked = paused},
      Item{.id = std::string(kMenuStartAtLogin),
           .label = "Start at login",
           .kind = Item::Kind::Check,
           .checked = launch_at_login},
      Item{.kind = Item::Kind::Separator},
      Item{.id = std::string(kMenuQuit), .label = "Quit"},
  };
}

shell::RgbaImage paused_icon(const shell::RgbaImage& icon) {
  shell::RgbaImage grey = icon;
  for (size_t i = 0; i + 3 < grey.pixels.size(); i += 4) {
    // Rec. 601 luma, in integers.
    const unsigned luma = (299u * grey.pixels[i] + 587u * grey.pixels[i + 1] + 114u * grey.pixels[i + 2]) / 1000u;
    grey.pixels[i] = grey.pixels[i + 1] = grey.pixels[i + 2] = static_cast<uint8_t>(luma);
    grey.pixels[i + 3] = static_cast<uint8_t>(grey.pixels[i + 3] / 2);
  }
  return grey;
}

void refresh_tray(const shell::AppHandle& app, const DesktopPaths& paths) {
  const bool paused = clipboard::CAPTURE_PAUSED.load();
  shell::TrayIconAppearance appearance;
  const shell::RgbaImage icon = base_icon(*app);
  appearance.icon = paused ? paused_icon(icon) : icon;
  appearance.tooltip = std::string(paused ? kPausedTooltip : tray::kTrayTooltip);
  appearance.menu = tray_menu_items(paused, LAUNCH_AT_LOGIN.load());
  // The shell owns the icon and so this handler; a weak reference keeps the
  // application from owning itself.
  appearance.on_menu_choice = [weak = std::weak_ptr<shell::App>(app), paths](const shell::TrayMenuChoice& choice) {
    if (const auto app = weak.lock()) handle_tray_menu_choice(app, paths, choice);
  };
  app->update_tray(tray::TRAY_ID, std::move(appearance));
}

void handle_tray_menu_choice(const shell::AppHandle& app, const DesktopPaths& paths,
                             const shell::TrayMenuChoice& choice) {
  diagnostics::debug_log("tray_menu item=" + choice.item);
  if (choice.item == kMenuOpen) {
    panel::toggle_window(app, choice.click);
  } else if (choice.item == kMenuPauseCapture) {
    // Storing waits on the database; keep it off the main loop.
    app->spawn([app, paths] { (void)set_capture_paused(app, paths, !clipboard::CAPTURE_PAUSED.load()); });
  } else if (choice.item == kMenuStartAtLogin) {
    app->spawn([app, paths] { (void)set_launch_at_login(app, paths, !LAUNCH_AT_LOGIN.load()); });
  } else if (choice.item == kMenuQuit) {
    app->exit(0);
  }
}

}  // namespace orvane::desktop
