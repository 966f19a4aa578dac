/*
 * Builds the fixed shell configuration: one main window that is created hidden, frameless,
 * transparent, kept above other windows and off the taskbar, together with the product constants
 * from app_config.h and the compiled-in assets and icon.
 */
#include "app/app_config.h"

#include "app/embedded_assets.h"

namespace orvane::app {

shell::AppConfig make_app_config() {
  shell::WindowConfig main{
      .label = "main",
      .url = "index.html",
      .title = "Orvane",
      .width = 680,
      .height = 580,
      .visible = false,
      .decorations = false,
      .transparent = true,
      .always_on_top = true,
      .skip_taskbar = true,
      .resizable = false,
      .focus = true,
      .shadow = true,
  };
  return {
      .product_name = std::string(kProductName),
      .version = std::string(kVersion),
      .identifier = std::string(kIdentifier),
      .description = "Orvane - Cross-platform Clipboard Manager",
      .windows = {std::move(main)},
      .assets = embedded_assets(),
      .default_window_icon = default_window_icon(),
  };
}

}  // namespace orvane::app
