// The one settings store over a real database file, and the table of keys
// held to what a new database is created holding.
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "settings/setting_keys.h"
#include "sql/config_dir.h"

namespace orvane::settings {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SettingsStoreTest, ReadingAMissingDatabaseIsNothingAndCreatesNothing) {
  const SettingsStore store(dir_ / "config");
  EXPECT_EQ(store.get(kHistoryLimit).value(), std::nullopt);
  EXPECT_EQ(store.get_or_default(kHistoryLimit).value(), "500");
  EXPECT_EQ(store.get_or_default(kGlobalShortcut).value(), std::nullopt) << "no default: the platform's holds";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "config"));
}

TEST_F(SettingsStoreTest, AStoredValueIsReadBackInTheOneDatabaseFile) {
  const SettingsStore store(dir_);
  ASSERT_TRUE(store.set(kCapturePaused, "true"));
  EXPECT_EQ(store.get(kCapturePaused).value(), "true");
  EXPECT_TRUE(std::filesystem::exists(sql::database_file(dir_)));
  EXPECT_EQ(sql::database_file(dir_).filename(), "orvane.db");
  ASSERT_TRUE(store.set(kCapturePaused, "false"));
  EXPECT_EQ(store.get_or_default(kCapturePaused).value(), "false");
}

// A default that differed from the seeded row would make a first start read
// one value and every later start another.
TEST_F(SettingsStoreTest, EveryDefaultAgreesWithWhatANewDatabaseHolds) {
  const SettingsStore store(dir_);
  ASSERT_TRUE(store.set("unrelated", "x"));  // creates the database with its seed rows
  for (const SettingKey& key : known_settings()) {
    const auto seeded = store.get(key.key).value();
    if (!seeded || key.key == kGlobalShortcut) continue;  // the seeded shortcut is the page's to replace
    EXPECT_EQ(key.default_value, *seeded) << key.key;
  }
  EXPECT_NE(find_setting(kHistoryLimit), nullptr);
  EXPECT_EQ(find_setting("no_such_key"), nullptr);
  EXPECT_EQ(default_value(kPasteAfterChoosing), "true");
}

}  // namespace
}  // namespace orvane::settings
