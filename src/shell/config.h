// The fixed configuration the shell is built from: identity, the one window,
// the embedded page and what the page may call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/geometry.h"

namespace orvane::shell {

struct WindowConfig {
  std::string label;
  std::string url;  // path inside the embedded assets
  std::string title;
  double width = 0;
  double height = 0;
  bool visible = false;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool resizable = true;
  bool focus = true;
  bool shadow = true;
};

// One file of the page, Brotli-compressed at build time.
struct Asset {
  std::string_view path;  // "/index.html"
  std::string_view mime_type;
  std::span<const uint8_t> brotli;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::vector<WindowConfig> windows;
  std::span<const Asset> assets;
  RgbaImage default_window_icon;
};

}  // namespace orvane::shell
