// Sync's two costs on this machine, on real database files and a real folder:
//  1. what recording a change adds to a capture (the page's insert and trim,
//     with sync on against sync off): goal at most 1 ms;
//  2. catching up: a device applying 5000 operations and 50 screenshots
//     another device wrote while it was away: goal at most 10 s.
// Build and run: ninja -C build bench_sync && build/bench_sync
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "schema/writable_history.h"
#include "settings/settings_store.h"
#include "sync/exchange.h"
#include "sync/sync_folder.h"
#include "sync/sync_key.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace orvane;

void exec(sqlite3* db, const std::string& text) {
  char* message = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    fmt::print(stderr, "bench: {}\n", message ? message : "?");
    std::exit(1);
  }
}

sql::ConnectionHandle open_db(const fs::path& dir, const fs::path& folder) {
  fs::create_directories(dir);
  auto db = schema::open_writable_history(dir / "orvane.db");
  if (!db) std::exit(1);
  if (!folder.empty()) (void)settings::write_setting(db->get(), "sync_folder", folder.string());
  return std::move(*db);
}

// A capture as the page stores one: insert, then the trim to the limit.
double median_capture_ms(sqlite3* db, int count, const std::string& tag) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    exec(db, fmt::format("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES "
                         "('text {0} {1}', 'text', 'text {0}', 'hash-{1}-{0}')",
                         i, tag));
    exec(db,
         "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN (SELECT id FROM clipboard_history WHERE "
         "is_pinned = 0 ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT 500)");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/orvane-sync-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  const fs::path folder = root / "folder";
  fs::create_directories(folder);
  auto kdf = sync::fresh_kdf_params();
  auto key = sync::SyncKey::derive("bench passphrase", kdf);
  if (!key || !sync::create_folder_header(folder, *key, kdf)) return 1;

  // 1. Recording's cost per capture (a full history of 500 rows, as in use).
  {
    auto off = open_db(root / "off", {});
    auto on = open_db(root / "on", folder);
    median_capture_ms(off.get(), 600, "warm");
    median_capture_ms(on.get(), 600, "warm");
    const double without = median_capture_ms(off.get(), 1000, "off");
    const double with = median_capture_ms(on.get(), 1000, "on");
    fmt::print("capture with the trim, median: {:.3f} ms with sync off, {:.3f} ms with sync on: {:+.3f} ms\n", without,
               with, with - without);
  }

  // 2. Catching up: 5000 operations and 50 screenshots written by one device.
  {
    auto writer = open_db(root / "writer", folder);
    exec(writer.get(), "UPDATE settings SET value = '10000' WHERE key = 'history_limit'");
    std::mt19937 random(7);
    std::string screenshot;
    screenshot.reserve(1'400'000);
    for (int i = 0; i < 50; ++i) {
      screenshot.clear();
      static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      for (int c = 0; c < 1'300'000; ++c) screenshot.push_back(alphabet[random() % 64]);
      exec(writer.get(), fmt::format("INSERT INTO clipboard_history (content, content_type, content_hash) VALUES "
                                     "('{}', 'image', 'shot-{}')",
                                     screenshot, i));
    }
    exec(writer.get(), "BEGIN");
    for (int i = 0; i < 4600; ++i) {
      exec(writer.get(), fmt::format("INSERT INTO clipboard_history (content, content_type, preview, content_hash) "
                                     "VALUES ('copied text number {0}', 'text', 'copied text number {0}', 't{0}')",
                                     i));
    }
    exec(writer.get(), "UPDATE clipboard_history SET is_pinned = 1 WHERE id % 10 = 0");
    exec(writer.get(), "DELETE FROM clipboard_history WHERE id % 7 = 0 AND content_type = 'text'");
    exec(writer.get(), "COMMIT");
    auto written = sync::exchange(writer.get(), folder, *key, "writer");
    if (!written) return 1;
    auto reader = open_db(root / "reader", folder);
    exec(reader.get(), "UPDATE settings SET value = '10000' WHERE key = 'history_limit'");
    const auto start = Clock::now();
    auto applied = sync::exchange(reader.get(), folder, *key, "reader");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!applied) {
      fmt::print(stderr, "bench: {}\n", applied.error());
      return 1;
    }
    size_t operations = 0;
    for (const auto& device : applied->applied) operations += device.operations;
    fmt::print("catching up: {} operations ({} written) with 50 screenshots applied in {:.2f} s\n", operations,
               written->written, seconds);
  }
  fs::remove_all(root);
  return 0;
}
