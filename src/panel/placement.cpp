#include "panel/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "diagnostics/debug_text.h"

namespace orvane::panel {

using diagnostics::debug_log;
using diagnostics::display_number;
using diagnostics::fixed_number;

namespace {

// Halves away from zero, saturating at the int32 range; NaN gives 0.
int32_t round_to_int32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

bool usable_scale(double scale) { return std::isfinite(scale) && scale > 0; }

std::nullopt_t log_error(std::string_view error) {
  debug_log(fmt::format("position_window error={}", error));
  return std::nullopt;
}

}  // namespace

LogicalRect logical_tray_rect(const shell::Rect& rect, double scale) {
  LogicalRect out;
  if (const auto* p = std::get_if<shell::PhysicalPosition>(&rect.position)) {
    out.x = p->x / scale;
    out.y = p->y / scale;
  } else {
    const auto& l = std::get<shell::LogicalPosition>(rect.position);
    out.x = l.x;
    out.y = l.y;
  }
  if (const auto* p = std::get_if<shell::PhysicalSize>(&rect.size)) {
    out.width = p->width / scale;
    out.height = p->height / scale;
  } else {
    const auto& l = std::get<shell::LogicalSize>(rect.size);
    out.width = l.width;
    out.height = l.height;
  }
  return out;
}

double monitor_score(const shell::Monitor& monitor, const shell::Rect& tray) {
  const double s = monitor.scale_factor;
  const LogicalRect r = logical_tray_rect(tray, s);
  // Origins are taken as reported: they are already desktop coordinates.
  const double origin_x = monitor.position.x;
  const double origin_y = monitor.position.y;
  const double logical_width = monitor.size.width / s;

  double dx = 0;
  if (r.x < origin_x) {
    dx = origin_x - r.x;
  } else if (r.x > origin_x + logical_width) {
    dx = r.x - (origin_x + logical_width);
  }
  double score = TRAY_WIDTH_WEIGHT * std::fabs(r.width - EXPECTED_TRAY_WIDTH) + (std::fabs(r.y - origin_y) + dx);
  // A monitor whose scale factor is unusable cannot be the icon's monitor.
  if (!usable_scale(s)) score = std::numeric_limits<double>::quiet_NaN();

  debug_log(fmt::format(
      "monitor_score scale={} tray_logical=({},{} {}x{}) monitor_pos=({},{}) "
      "monitor_logical_width={} score={}",
      display_number(s), fixed_number(r.x, 1), fixed_number(r.y, 1), display_number(r.width), display_number(r.height),
      monitor.position.x, monitor.position.y, fixed_number(logical_width, 1), fixed_number(score, 1)));
  return score;
}

double panel_window_width(double work_width) {
  if (work_width >= PANEL_WINDOW_WIDTH) return PANEL_WINDOW_WIDTH;
  if (work_width >= PANEL_WINDOW_WITH_CARD_MIN_WIDTH) return std::floor(work_width);
  return std::min(PANEL_WIDTH, std::floor(work_width));
}

Placement place_under_tray(const shell::Monitor& monitor, const LogicalRect& tray, bool at_pointer) {
  const double s = monitor.scale_factor;
  const double wx = monitor.work_area.position.x;
  const double wy = monitor.work_area.position.y;
  const double work_width = monitor.work_area.size.width / s;
  const double work_height = monitor.work_area.size.height / s;
  const double bottom = wy + work_height;
  const double right = wx + work_width;

  Placement out;
  out.width = panel_window_width(work_width);

  // A work area lower than the least height gets the window's whole height.
  const double min_height = std::min(PANEL_MIN_HEIGHT, work_height);
  const double max_y = std::max(bottom - min_height, wy);
  // Too little room below the icon: open upward instead.
  const double wanted_y =
      bottom - (tray.y + tray.height) < PANEL_MIN_HEIGHT ? tray.y - PANEL_MIN_HEIGHT : tray.y + tray.height;
  out.y = std::clamp(wanted_y, wy, max_y);
  // Whole logical pixels down, here and for the left edge below, so that the
  // shell's rounding never pushes the window past the work area's edge.
  out.height = std::floor(bottom - out.y);

  // The panel sits at the window's right edge; its middle goes under the
  // icon's centre.
  const double anchor = out.width - std::min(PANEL_WIDTH, out.width) / 2;
  const double max_x = std::floor(right - out.width);
  out.x = max_x > wx ? std::clamp(tray.x + tray.width / 2 - anchor, wx, max_x) : wx;
  if (at_pointer) {
    const double panel_width = std::min(PANEL_WIDTH, out.width);
    const double panel_left =
        std::clamp(tray.x + tray.width / 2 - panel_width / 2, wx, std::max(wx, std::floor(right - panel_width)));
    const double panel_right = panel_left + panel_width;
    if (panel_right < out.x + out.width) {
      out.x = wx;
      out.width = std::floor(panel_right - wx);
    }
  }
  return out;
}

std::optional<LogicalRect> position_window(shell::Window& window, const shell::TrayIconEvent& click) {
  const int32_t click_x = round_to_int32(click.position.x);
  const int32_t click_y = round_to_int32(click.position.y);

  auto monitors = window.available_monitors();
  if (!monitors) return log_error(monitors.error());

  // Strictly less wins: a tie keeps the earlier monitor, and a NaN score
  // compares false and never wins.
  const shell::Monitor* best = nullptr;
  double best_score = std::numeric_limits<double>::max();
  for (const auto& monitor : *monitors) {
    const double score = monitor_score(monitor, click.rect);
    if (score < best_score) {
      best_score = score;
      best = &monitor;
    }
  }

  // Asked even when a best monitor exists: a failure here still ends the
  // placement.
  auto current = window.current_monitor();
  if (!current) return log_error(current.error());

  const shell::Monitor* chosen = best != nullptr ? best : (*current ? &**current : nullptr);
  if (chosen == nullptr) {
    debug_log("position_window monitor not found");
    return std::nullopt;
  }

  const double s = chosen->scale_factor;
  const LogicalRect tray = logical_tray_rect(click.rect, s);
  const Placement target = place_under_tray(*chosen, tray, click.id == kAtPointerClickId);
  const auto& work_area = chosen->work_area;
  debug_log(
      fmt::format("position_window click=({},{}) scale={} tray_logical=({},{} {}x{}) "
                  "work_area=({},{} {}x{}) target=({},{}) win_size=({}x{})",
                  click_x, click_y, display_number(s), fixed_number(tray.x, 1), fixed_number(tray.y, 1),
                  display_number(tray.width), display_number(tray.height), work_area.position.x, work_area.position.y,
                  work_area.size.width, work_area.size.height, fixed_number(target.x, 1), fixed_number(target.y, 1),
                  display_number(target.width), fixed_number(target.height, 0)));

  // The shell never reports such geometry; should it, moving the window to
  // NaN or infinity would lose it off screen, so it stays where it was.
  if (!usable_scale(s) || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.width) ||
      !std::isfinite(target.height) || !(target.width > 0) || !(target.height > 0)) {
    return log_error(fmt::format("cannot place the window: target=({},{}) height={} scale={}",
                                 fixed_number(target.x, 1), fixed_number(target.y, 1), fixed_number(target.height, 1),
                                 display_number(s)));
  }

  if (auto moved = window.set_position({target.x, target.y}); !moved) {
    log_error(moved.error());
    return tray;
  }
  if (auto sized = window.set_size({target.width, target.height}); !sized) {
    log_error(sized.error());
  }
  return tray;
}

}  // namespace orvane::panel
