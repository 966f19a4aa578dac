#pragma once
#include <string_view>
#include "shell/app.h"
namespace orvane::tray {
Status setup_tray(const shell::AppHandle& app);
void debug_log(std::string_view message);
}
