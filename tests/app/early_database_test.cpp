// The history database opened at start, before the page asks for it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/facilities.h"
#include "schema/migrations.h"
#include "support/fake_shell.h"

namespace orvane::app {
namespace {

class EarlyDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-early-db-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(setenv("ORVANE_CONFIG_DIR", (dir_ / "config").c_str(), 1), 0);
  }
  void TearDown() override {
    unsetenv("ORVANE_CONFIG_DIR");
    std::filesystem::remove_all(dir_);
  }

  // The newest migration version recorded in the file, or -1.
  int64_t recorded_version() const {
    sqlite3* raw = nullptr;
    const auto file = dir_ / "config" / "orvane.db";
    if (!std::filesystem::exists(file) ||
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(raw);
      return -1;
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT max(version) FROM _orvane_migrations WHERE success", -1, &statement,
                           nullptr) != SQLITE_OK) {
      return -1;
    }
    const int64_t version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return version;
  }

  std::filesystem::path dir_;
};

TEST_F(EarlyDatabaseTest, TheDatabaseIsOpenAndMigratedBeforeThePageLoadsIt) {
  auto plugins = install_facilities();
  auto app = std::make_shared<test_support::FakeApp>();
  open_database_early(app);  // the fake runs the task at once
  EXPECT_EQ(app->spawned, 1);
  const auto migrations = schema::migrations();
  EXPECT_EQ(recorded_version(), migrations.at(schema::kDatabaseUrl).back().version);

  // The page's load then answers as ever, from the database already open.
  for (const auto& plugin : plugins) {
    if (plugin.name != "sql") continue;
    auto answer = plugin.handle("load", shell::Json{{"db", schema::kDatabaseUrl}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, schema::kDatabaseUrl);
  }
}

}  // namespace
}  // namespace orvane::app
