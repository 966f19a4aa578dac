#include "tray/panel_state.h"

#include <chrono>

#include "tray/testing.h"

namespace orvane::tray {

std::atomic<bool> WINDOW_VISIBLE{false};
std::atomic<uint64_t> LAST_WINDOW_SHOWN_AT_MS{0};
std::atomic<bool> MOUSE_INSIDE_WINDOW{false};

namespace {

// APP_HANDLE as a set-once cell: the first setter wins the race for the
// slot, writes the value, then publishes it. Readers copy the pointer only
// once it is published, so no lock is needed and the value never changes.
enum class Cell : int { Empty, Filling, Filled };
std::atomic<Cell> app_cell{Cell::Empty};
shell::AppHandle app_value;

std::function<uint64_t()>& clock_override() {
  static std::function<uint64_t()> clock;
  return clock;
}

}  // namespace

uint64_t now_unix_ms() {
  if (const auto& clock = clock_override()) return clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

uint64_t elapsed_since_ms(uint64_t since) {
  const uint64_t now = now_unix_ms();
  return now > since ? now - since : 0;
}

bool within_show_grace(uint64_t shown_at) {
  return shown_at != 0 && elapsed_since_ms(shown_at) < SHOW_GRACE_MS;
}

bool set_app_handle(shell::AppHandle app) {
  Cell expected = Cell::Empty;
  if (!app_cell.compare_exchange_strong(expected, Cell::Filling)) return false;
  app_value = std::move(app);
  app_cell.store(Cell::Filled);
  return true;
}

shell::AppHandle app_handle() {
  if (app_cell.load() != Cell::Filled) return nullptr;
  return app_value;
}

namespace testing {

void reset_panel_state() {
  WINDOW_VISIBLE.store(false);
  LAST_WINDOW_SHOWN_AT_MS.store(0);
  MOUSE_INSIDE_WINDOW.store(false);
  app_value.reset();
  app_cell.store(Cell::Empty);
}

void set_clock(std::function<uint64_t()> clock) {
  clock_override() = std::move(clock);
}

}  // namespace testing

}  // namespace orvane::tray
