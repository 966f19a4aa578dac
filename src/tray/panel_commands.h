/*
 * Declares the bodies of the toggle and hide window commands.
 */
#pragma once
#include "shell/app.h"
namespace orvane::tray {
void toggle_main_window(const shell::AppHandle& app);
void hide_window(const shell::AppHandle& app);
}
