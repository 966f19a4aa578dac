// Devices for sync tests: each a configuration directory with a real
// database file, all sharing one real folder, exchanging without Syncthing
// (the folder is shared, or copied between them).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "schema/writable_history.h"
#include "settings/settings_store.h"
#include "sync/clock.h"
#include "sync/db_access.h"
#include "sync/exchange.h"
#include "sync/sync_folder.h"
#include "sync/sync_key.h"

namespace orvane::sync::test {

namespace fs = std::filesystem;

inline fs::path make_temp_dir(const char* name) {
  std::string pattern = std::string("/tmp/orvane-") + name + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// The cheapest Argon2id libsodium takes: the tests check the sealing, not
// the key stretching.
inline KdfParams cheap_kdf() {
  KdfParams kdf = fresh_kdf_params();
  kdf.ops_limit = 1;
  kdf.mem_limit = 8192;
  return kdf;
}

using Rows = std::vector<std::vector<std::string>>;

struct TestDevice {
  std::string name;
  fs::path dir;
  sql::ConnectionHandle db;

  void exec(const std::string& text) const {
    char* message = nullptr;
    const int status = sqlite3_exec(db.get(), text.c_str(), nullptr, nullptr, &message);
    ASSERT_EQ(status, SQLITE_OK) << name << ": " << (message ? message : "") << "\n" << text;
  }
  Rows query(const std::string& text) const {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), text.c_str(), -1, &raw, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
    sql::StatementHandle statement(raw);
    Rows rows;
    while (raw && sqlite3_step(raw) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        const auto* text_value = sqlite3_column_text(raw, i);
        row.push_back(text_value ? reinterpret_cast<const char*>(text_value) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  // What the user sees: text, pin; snippets: title, content.
  Rows history() const { return query("SELECT content, is_pinned FROM clipboard_history ORDER BY content"); }
  Rows snippets() const { return query("SELECT title, content FROM snippets ORDER BY title, content"); }
  // Copies a text as a capture does (the page's insert-or-refresh).
  void copy_text(const std::string& text) const {
    const std::string hash = "hash-" + text.substr(0, 40) + "-" + std::to_string(text.size());
    if (query("SELECT id FROM clipboard_history WHERE content_hash = '" + hash + "'").empty()) {
      exec("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ('" + text +
           "', 'text', substr('" + text + "', 1, 20), '" + hash + "')");
    } else {
      exec("UPDATE clipboard_history SET content = '" + text +
           "', created_at = datetime('now', 'localtime') WHERE content_hash = '" + hash + "'");
    }
  }
  std::string id_of(const std::string& text) const {
    auto rows = query("SELECT id FROM clipboard_history WHERE content = '" + text + "'");
    return rows.empty() ? "0" : rows[0][0];
  }
  // Moves this device's clock ahead, as if its wall clock ran fast: what it
  // does next is later than anything the others do meanwhile.
  void run_ahead(uint64_t ms) const {
    ASSERT_TRUE(db::set_local_value(db.get(), "clock", Stamp{physical_now_ms() + ms, 0, ""}.encode()));
  }
};

class SyncDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir("sync");
    folder_ = root_ / "folder";
    fs::create_directories(folder_);
    const KdfParams kdf = cheap_kdf();
    auto key = SyncKey::derive("correct horse", kdf);
    ASSERT_TRUE(key);
    key_ = *key;
    ASSERT_TRUE(create_folder_header(folder_, *key_, kdf));
  }
  void TearDown() override {
    devices_.clear();
    fs::remove_all(root_);
  }

  TestDevice& add_device(const std::string& name) {
    auto device = std::make_unique<TestDevice>();
    device->name = name;
    device->dir = root_ / name;
    fs::create_directories(device->dir);
    auto db = schema::open_writable_history(device->dir / "orvane.db");
    EXPECT_TRUE(db) << db.error();
    device->db = std::move(*db);
    EXPECT_TRUE(settings::write_setting(device->db.get(), "sync_folder", folder_.string()));
    devices_.push_back(std::move(device));
    return *devices_.back();
  }

 public:
  Result<ExchangeReport> round(TestDevice& device, const fs::path& folder) {
    return exchange(device.db.get(), folder, *key_, device.name);
  }
  ExchangeReport round(TestDevice& device) {
    auto report = round(device, folder_);
    EXPECT_TRUE(report) << device.name << ": " << report.error();
    return report ? *report : ExchangeReport{};
  }
  // Every device in turn, twice: after that each has seen everything.
  void settle() {
    for (int pass = 0; pass < 2; ++pass) {
      for (auto& device : devices_) round(*device);
    }
  }

 protected:
  fs::path root_;
  fs::path folder_;
  std::optional<SyncKey> key_;
  std::vector<std::unique_ptr<TestDevice>> devices_;
};

}  // namespace orvane::sync::test
