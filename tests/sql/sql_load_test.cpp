// Loading a database: where the file goes, with which permissions and
// journal, and what happens when the directory cannot be used.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

// Masks with 07777 rather than 0777, so a set-id or sticky bit would also make the comparison
// fail.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(SqlLoadTest, CreatesPrivateDirectoryAndFileAndAnswersTheUrl) {
  TempDir temp;
  // Two levels are missing, and both must be created owner-only, not just the last one.
  const auto config = temp.path() / "missing" / "app.orvane.Orvane";
  Bridge bridge(config, {});
  EXPECT_EQ(call_ok(bridge, "load", {{"db", "sqlite:orvane.db"}}), "sqlite:orvane.db");
  EXPECT_EQ(mode_of(config), 0700u);
  EXPECT_EQ(mode_of(temp.path() / "missing"), 0700u);
  EXPECT_EQ(mode_of(config / "orvane.db"), 0600u);
  call_ok(bridge, "execute", {{"db", "sqlite:orvane.db"}, {"query", "CREATE TABLE t (x)"}});
  // The WAL file only appears after the first write, which is why CREATE TABLE runs before this
  // check.
  EXPECT_EQ(mode_of(config / "orvane.db-wal"), 0600u) << "the journal holds the same private data";
  EXPECT_EQ(call_ok(bridge, "select", {{"db", "sqlite:orvane.db"}, {"query", "PRAGMA journal_mode"}}),
            json::parse(R"([{"journal_mode":"wal"}])"));
}

// load does not tighten a directory that already exists to 0700.
TEST(SqlLoadTest, ExistingDirectoryKeepsItsMode) {
  TempDir temp;
  ASSERT_EQ(::chmod(temp.path().c_str(), 0750), 0);
  Bridge bridge(temp.path(), {});
  call_ok(bridge, "load", {{"db", "sqlite:orvane.db"}});
  EXPECT_EQ(mode_of(temp.path()), 0750u);
}

// A second load of the same URL leaves the connection and its data alone: the table created in
// between is still there, and empty.
TEST(SqlLoadTest, LoadingTwiceAnswersTheSameUrl) {
  TempDir temp;
  Bridge bridge(temp.path(), {});
  EXPECT_EQ(call_ok(bridge, "load", {{"db", "sqlite:a.db"}}), "sqlite:a.db");
  call_ok(bridge, "execute", {{"db", "sqlite:a.db"}, {"query", "CREATE TABLE t (x)"}});
  EXPECT_EQ(call_ok(bridge, "load", {{"db", "sqlite:a.db"}}), "sqlite:a.db");
  EXPECT_EQ(call_ok(bridge, "select", {{"db", "sqlite:a.db"}, {"query", "SELECT count(*) AS n FROM t"}}),
            json::parse(R"([{"n":0}])"));
}

// Closing one URL leaves the other usable. close without db closes both, and a later load opens a
// database again.
TEST(SqlLoadTest, CloseEndsUseUntilTheNextLoad) {
  TempDir temp;
  Bridge bridge(temp.path(), {});
  call_ok(bridge, "load", {{"db", "sqlite:a.db"}});
  call_ok(bridge, "load", {{"db", "sqlite:b.db"}});
  EXPECT_EQ(call_ok(bridge, "close", {{"db", "sqlite:a.db"}}), true);
  EXPECT_EQ(call_error(bridge, "select", {{"db", "sqlite:a.db"}, {"query", "SELECT 1"}}),
            "database sqlite:a.db is not loaded");
  call_ok(bridge, "select", {{"db", "sqlite:b.db"}, {"query", "SELECT 1"}});
  EXPECT_EQ(call_ok(bridge, "close", json::object()), true) << "no db closes every database";
  EXPECT_EQ(call_error(bridge, "select", {{"db", "sqlite:b.db"}, {"query", "SELECT 1"}}),
            "database sqlite:b.db is not loaded");
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "a.db-wal")) << "closing checkpoints the journal away";
  call_ok(bridge, "load", {{"db", "sqlite:a.db"}});
  call_ok(bridge, "select", {{"db", "sqlite:a.db"}, {"query", "SELECT 1"}});
}

// The error names the blocking file itself, even when it sits one level above the requested
// directory. The file's contents stay as they were.
TEST(SqlLoadTest, FileInThePlaceOfTheDirectoryIsAClearError) {
  TempDir temp;
  write_bytes(temp.path() / "conf", "not a directory");
  Bridge bridge(temp.path() / "conf", {});
  EXPECT_EQ(call_error(bridge, "load", {{"db", "sqlite:orvane.db"}}),
            "cannot load sqlite:orvane.db: cannot create configuration directory " + (temp.path() / "conf").string() +
                ": a file of that name is in the way");
  Bridge nested(temp.path() / "conf" / "sub", {});
  EXPECT_EQ(call_error(nested, "load", {{"db", "sqlite:orvane.db"}}),
            "cannot load sqlite:orvane.db: cannot create configuration directory " + (temp.path() / "conf").string() +
                ": a file of that name is in the way");
  EXPECT_EQ(read_bytes(temp.path() / "conf"), "not a directory");
}

// Only the start of the message is compared, because what follows it is not fixed by this test.
TEST(SqlLoadTest, DatabasePathThatIsADirectoryIsAClearError) {
  TempDir temp;
  std::filesystem::create_directory(temp.path() / "orvane.db");
  Bridge bridge(temp.path(), {});
  const auto error = call_error(bridge, "load", {{"db", "sqlite:orvane.db"}});
  EXPECT_TRUE(
      error.starts_with("cannot load sqlite:orvane.db: cannot open database " + (temp.path() / "orvane.db").string()))
      << error;
}

TEST(SqlLoadTest, ReadOnlyConfigurationDirectoryRefusesNewFilesAndOpensExistingOnesReadOnly) {
  TempDir temp;
  const auto mount_point = temp.path() / "ro";
  // A tmpfs mount lets the test make the directory read-only later. The test is skipped where the
  // mount cannot be made.
  TmpfsMount tmpfs(mount_point, "size=1m,mode=0700");
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why_not();
  {
    Bridge writer(mount_point, {});
    call_ok(writer, "load", {{"db", "sqlite:kept.db"}});
    call_ok(writer, "execute", {{"db", "sqlite:kept.db"}, {"query", "CREATE TABLE t (x)"}});
    call_ok(writer, "execute", {{"db", "sqlite:kept.db"}, {"query", "INSERT INTO t VALUES (1)"}});
  }
  const auto before = read_bytes(mount_point / "kept.db");
  ASSERT_TRUE(tmpfs.remount_read_only());

  Bridge bridge(mount_point, {});
  // A new file cannot be created, and the message ends with the system's error text.
  EXPECT_EQ(call_error(bridge, "load", {{"db", "sqlite:new.db"}}),
            "cannot load sqlite:new.db: cannot create database " + (mount_point / "new.db").string() +
                ": Read-only file system");
  // The history is still shown; nothing can be written to it.
  EXPECT_EQ(call_ok(bridge, "load", {{"db", "sqlite:kept.db"}}), "sqlite:kept.db");
  EXPECT_EQ(call_ok(bridge, "select", {{"db", "sqlite:kept.db"}, {"query", "SELECT x FROM t"}}),
            nlohmann::json::parse(R"([{"x":1}])"));
  // Writing fails with an error that mentions readonly, and the file keeps the bytes it had before
  // the remount.
  const auto error = call_error(bridge, "execute", {{"db", "sqlite:kept.db"}, {"query", "INSERT INTO t VALUES (2)"}});
  EXPECT_NE(error.find("readonly"), std::string::npos) << error;
  EXPECT_EQ(read_bytes(mount_point / "kept.db"), before);
}

}  // namespace
}  // namespace orvane::sql::test_support
