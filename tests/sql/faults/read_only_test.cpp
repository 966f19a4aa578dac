// A history on a read-only file system is still shown: it opens read-only,
// says why, and every write fails with SQLite's own reason. One that needs
// upgrading cannot be, and says that.
#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
constexpr const char* kUrl = "sqlite:orvane.db";

class ReadOnlyVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped, with the mount's own reason, wherever the tmpfs could not be mounted.
    if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
  }
  // Writes a history with one row, then makes its file system read-only.
  void write_history_then_freeze(MigrationList migrations) {
    {
      // The bridge lives only inside this block, so its connection is closed before the file
      // system is frozen.
      Bridge bridge(mount_point, std::move(migrations));
      call_ok(bridge, "load", {{"db", kUrl}});
      call_ok(bridge, "execute",
              {{"db", kUrl}, {"query", "INSERT INTO clipboard_history (content, content_hash) VALUES ('kept', 'h')"}});
    }
    // ASSERT returns only from this helper, so the calling test keeps running after a failed
    // remount.
    ASSERT_TRUE(tmpfs.remount_read_only());
    // The bytes as frozen, so a later check can show that loading changed nothing.
    before = read_bytes(file());
  }
  std::filesystem::path file() const { return mount_point / "orvane.db"; }

  // Declared before mount_point and tmpfs, which are built from it in declaration order.
  TempDir temp;
  std::filesystem::path mount_point = temp.path() / "volume";
  // A 4 MiB tmpfs that only its owner can enter.
  TmpfsMount tmpfs{mount_point, "size=4m,mode=0700"};
  std::string before;
};

TEST_F(ReadOnlyVolumeTest, HistoryIsListedReadOnlyWithTheReasonAndWritesFail) {
  write_history_then_freeze(schema::migrations());
  Bridge bridge(mount_point, schema::migrations());
  // A read-only file system does not stop the load when no upgrade is due.
  ASSERT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl);
  EXPECT_EQ(call_ok(bridge, "status", {{"db", kUrl}}),
            (json{{"read_only", "the file system holding " + file().string() + " is read-only"}}));
  EXPECT_EQ(call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT content FROM clipboard_history"}}),
            json::parse(R"([{"content":"kept"}])"));
  const auto error = call_error(bridge, "execute",
                                {{"db", kUrl}, {"query", "INSERT INTO clipboard_history (content) VALUES ('new')"}});
  // SQLite's own wording: its read-only write error contains "readonly".
  EXPECT_NE(error.find("readonly"), std::string::npos) << error;
  EXPECT_EQ(read_bytes(file()), before);
}

TEST_F(ReadOnlyVolumeTest, HistoryThatNeedsUpgradingSaysItCannotBe) {
  // Only the first migration runs, so the full list loaded next still finds versions to run.
  write_history_then_freeze({{kUrl, {schema::migrations().at(kUrl)[0]}}});
  Bridge bridge(mount_point, schema::migrations());
  EXPECT_EQ(call_error(bridge, "load", {{"db", kUrl}}),
            "cannot load sqlite:orvane.db: it needs upgrading, but the file system holding " + file().string() +
                " is read-only");
  EXPECT_EQ(read_bytes(file()), before);
}

TEST(WritableHistoryTest, StatusSaysNothingIsInTheWay) {
  TempDir dir;
  Bridge bridge(dir.path(), schema::migrations());
  call_ok(bridge, "load", {{"db", kUrl}});
  // When nothing is in the way, read_only is JSON null.
  EXPECT_EQ(call_ok(bridge, "status", {{"db", kUrl}}), (json{{"read_only", nullptr}}));
}

}  // namespace
}  // namespace orvane::sql::test_support
