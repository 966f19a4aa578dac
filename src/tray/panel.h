#pragma once
#include <optional>
#include "shell/app.h"
namespace orvane::tray {
void toggle_window(const shell::AppHandle& app, const std::optional<shell::TrayIconEvent>& click);
void show_panel_window(shell::Window& window);
void hide_panel_window(shell::Window& window);
}
