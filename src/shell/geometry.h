// Positions, sizes and monitors as the shell reports them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orvane::shell {

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

using Position = std::variant<PhysicalPosition, LogicalPosition>;
using Size = std::variant<PhysicalSize, LogicalSize>;

struct Rect {
  Position position;
  Size size;
};

// One monitor. Size and work area are physical pixels; origins are desktop
// coordinates as the toolkit reports them.
struct Monitor {
  std::string name;
  PhysicalSize size;
  PhysicalPosition position;
  struct {
    PhysicalPosition position;
    PhysicalSize size;
  } work_area;
  double scale_factor = 1.0;
};

// A window's frame on the desktop in logical pixels, origin top-left,
// y growing downward.
struct Frame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// 8-bit RGBA pixels, row-major, no padding.
struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;
};

}  // namespace orvane::shell
