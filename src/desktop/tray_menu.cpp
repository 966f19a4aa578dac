#include "desktop/tray_menu.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

namespace {

void paint(shell::RgbaImage& image, uint32_t x, uint32_t y, std::array<uint8_t, 4> rgba) {
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
  if (at + 3 >= image.pixels.size()) return;
  std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(at));
}

// A pause sign in the lower right corner: two dark bars on an amber square
// with a dark rim, readable on light and dark panels alike and at any size
// the tray scales the icon to.
void draw_pause_badge(shell::RgbaImage& image) {
  constexpr std::array<uint8_t, 4> kAmber{0xF2, 0xA9, 0x00, 0xFF};
  constexpr std::array<uint8_t, 4> kDark{0x20, 0x20, 0x20, 0xFF};
  const uint32_t side = std::min(image.width, image.height) * 3 / 4;
  if (side < 5) return;
  const uint32_t left = image.width - side;
  const uint32_t top = image.height - side;
  const uint32_t bar = std::max<uint32_t>(1, side / 5);
  for (uint32_t dy = 0; dy < side; ++dy) {
    for (uint32_t dx = 0; dx < side; ++dx) {
      const bool rim = dx == 0 || dy == 0 || dx + 1 == side || dy + 1 == side;
      const bool in_bars = dy >= side / 4 && dy < side - side / 4;
      const bool first_bar = dx >= side / 2 - bar - bar / 2 && dx < side / 2 - bar / 2;
      const bool second_bar = dx >= side / 2 + (bar + 1) / 2 && dx < side / 2 + (bar + 1) / 2 + bar;
      paint(image, left + dx, top + dy, rim || (in_bars && (first_bar || second_bar)) ? kDark : kAmber);
    }
  }
}

}  // namespace

shell::RgbaImage paused_icon(const shell::RgbaImage& icon) {
  shell::RgbaImage paused = icon;
  for (size_t i = 0; i + 3 < paused.pixels.size(); i += 4) {
    // Rec. 601 luma, in integers; faded to a ghost of the usual icon.
    const unsigned luma = (299u * paused.pixels[i] + 587u * paused.pixels[i + 1] + 114u * paused.pixels[i + 2]) / 1000u;
    paused.pixels[i] = paused.pixels[i + 1] = paused.pixels[i + 2] = static_cast<uint8_t>(luma);
    paused.pixels[i + 3] = static_cast<uint8_t>(paused.pixels[i + 3] * 2 / 5);
  }
  draw_pause_badge(paused);
  return paused;
}

void refresh_tray(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths) {
  const bool paused = state->paused();
  shell::TrayIconAppearance appearance;
  const shell::RgbaImage icon = base_icon(*app);
  appearance.icon = paused ? paused_icon(icon) : icon;
  appearance.tooltip = std::string(paused ? kPausedTooltip : tray::kTrayTooltip);
  appearance.menu = tray_menu_items(paused, state->launch_at_login.load());
  // The shell owns the icon and so this handler; a weak reference keeps the
  // application from owning itself.
  appearance.on_menu_choice = [weak = std::weak_ptr<shell::App>(app), state,
                               paths](const shell::TrayMenuChoice& choice) {
    if (const auto app = weak.lock()) handle_tray_menu_choice(app, state, paths, choice);
  };
  app->update_tray(tray::TRAY_ID, std::move(appearance));
}

void handle_tray_menu_choice(const shell::AppHandle& app, const DesktopStateHandle& state, const DesktopPaths& paths,
                             const shell::TrayMenuChoice& choice) {
  diagnostics::debug_log("tray_menu item=" + choice.item);
  if (choice.item == kMenuOpen) {
    // Open only opens: a shown panel keeps its place and takes the focus.
    panel::open_window(app, choice.click);
  } else if (choice.item == kMenuPauseCapture) {
    // Storing waits on the database; keep it off the main loop.
    app->spawn([app, state, paths] { (void)set_capture_paused(app, state, paths, !state->paused()); });
  } else if (choice.item == kMenuStartAtLogin) {
    app->spawn([app, state, paths] { (void)set_launch_at_login(app, state, paths, !state->launch_at_login.load()); });
  } else if (choice.item == kMenuQuit) {
    app->exit(0);
  }
}

}  // namespace orvane::desktop
