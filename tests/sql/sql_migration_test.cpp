// Registered migrations are applied once, all or nothing, and a database
// whose bookkeeping cannot be trusted is refused without being touched.
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "sql/migrator.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

constexpr const char* kUrl = "sqlite:test.db";
// kOne creates table a, which kTwo needs.
const Migration kOne{1, "one", "CREATE TABLE a (x); INSERT INTO a VALUES (1);"};
// Depends on the first, so it only succeeds when applied after it.
const Migration kTwo{2, "two", "INSERT INTO a VALUES (2);"};

// The hex digits are upper case to match SQLite's hex() of the stored checksum. Each byte gives
// its high nibble first, so 0x3F becomes "3F", and a SHA-256 digest becomes 64 characters.
std::string sha256_hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    static const char* kDigits = "0123456789ABCDEF";
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

class SqlMigrationTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "test.db"; }
  // Builds a fresh Bridge on each call, registering migrations for kUrl only, so every load starts
  // from what is on disk. The bridge is destroyed on return, before any raw_query runs.
  Result<json> load_with(std::vector<Migration> migrations) {
    Bridge bridge(dir.path(), {{kUrl, std::move(migrations)}});
    return bridge.handle("load", {{"db", kUrl}});
  }
  // The first six columns are stable. execution_time and installed_on change from run to run, so
  // they come last: tests can cut them off, or compare them to show that a row was not rewritten.
  TextRows bookkeeping() {
    return raw_query(file(),
                     "SELECT version, description, success, hex(checksum), execution_time >= 0,"
                     " installed_on IS NOT NULL, execution_time, installed_on FROM " +
                         std::string(kBookkeepingTable) + " ORDER BY version");
  }
  // Every load_with call in one test uses this same directory.
  TempDir dir;
};

TEST_F(SqlMigrationTest, AppliesPendingInVersionOrderAndRecordsEach) {
  // The migrations are registered out of order, and kTwo would fail if run first, so success alone
  // shows they were sorted by version. The last two expected columns are the boolean checks, each
  // 1.
  ASSERT_TRUE(load_with({kTwo, kOne}));
  EXPECT_EQ(raw_query(file(), "SELECT x FROM a ORDER BY rowid"), (TextRows{{"1"}, {"2"}}));
  const auto rows = bookkeeping();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::vector(rows[0].begin(), rows[0].begin() + 6),
            (std::vector<std::string>{"1", "one", "1", sha256_hex(kOne.sql), "1", "1"}));
  EXPECT_EQ(std::vector(rows[1].begin(), rows[1].begin() + 6),
            (std::vector<std::string>{"2", "two", "1", sha256_hex(kTwo.sql), "1", "1"}));
}

TEST_F(SqlMigrationTest, ReloadAppliesNothing) {
  ASSERT_TRUE(load_with({kOne, kTwo}));
  const auto recorded = bookkeeping();
  const auto data = raw_query(file(), "SELECT x FROM a");
  ASSERT_TRUE(load_with({kOne, kTwo}));
  // Whole rows, timestamps included, must match, so the second load neither reapplied nor rewrote
  // any record.
  EXPECT_EQ(bookkeeping(), recorded);
  EXPECT_EQ(raw_query(file(), "SELECT x FROM a"), data);
}

TEST_F(SqlMigrationTest, NewerMigrationIsAppliedOnTopOfRecordedOnes) {
  ASSERT_TRUE(load_with({kOne}));
  ASSERT_TRUE(load_with({kOne, kTwo}));
  EXPECT_EQ(raw_query(file(), "SELECT x FROM a ORDER BY rowid"), (TextRows{{"1"}, {"2"}}));
  EXPECT_EQ(bookkeeping().size(), 2u);
}

TEST_F(SqlMigrationTest, FailingMigrationLeavesNoPartOfAnyPendingMigration) {
  // The broken script fails on its second statement after its first has succeeded, and kOne ran
  // before it. An empty sqlite_schema, without even the bookkeeping table, shows that all pending
  // migrations share one transaction.
  const Migration broken{2, "two", "INSERT INTO a VALUES (2); INSERT INTO missing VALUES (3);"};
  const auto loaded = load_with({kOne, broken});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "cannot load sqlite:test.db: " + file().string() + ": migration 2 (two) failed: no such table: missing");
  EXPECT_EQ(raw_query(file(), "SELECT name FROM sqlite_schema"), TextRows{});
  // Mended script: both apply cleanly from scratch.
  ASSERT_TRUE(load_with({kOne, kTwo}));
  EXPECT_EQ(raw_query(file(), "SELECT x FROM a ORDER BY rowid"), (TextRows{{"1"}, {"2"}}));
}

TEST_F(SqlMigrationTest, ScriptThatCommitsByItselfIsLeftMarkedIncomplete) {
  // The script's own COMMIT makes part of its work permanent. The next load then finds migration 1
  // recorded as not completed and refuses rather than running it again.
  const Migration committing{1, "one", "CREATE TABLE a (x); COMMIT; CREATE TABLE b (y);"};
  const auto loaded = load_with({committing});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "cannot load sqlite:test.db: " + file().string() +
                                ": migration 1 (one) ended the transaction it runs in;"
                                " its script must not BEGIN, COMMIT or ROLLBACK");
  const auto again = load_with({committing});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(),
            "cannot load sqlite:test.db: " + file().string() + ": migration 1 (one) is recorded as not completed");
}

TEST_F(SqlMigrationTest, VersionRegisteredTwiceIsRefused) {
  // Two entries with version 1 are refused, even though each script alone would run.
  const auto loaded = load_with({kOne, Migration{1, "again", "SELECT 1;"}});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "cannot load sqlite:test.db: " + file().string() + ": migration version 1 is registered twice");
}

// Each case spoils a migrated database in its own way; loading must refuse it
// with a clear message and leave every byte of the file as it was.
struct RefusalCase {
  const char* name;
  // Applied to the file after a clean load of kOne, before the bytes are captured.
  std::function<void(const std::filesystem::path&)> spoil;
  // The migrations registered for the second load, the one that must be refused.
  std::vector<Migration> registered;
  // A part of the expected message, which also carries the file path.
  const char* error_part;
};
void PrintTo(const RefusalCase& param, std::ostream* out) { *out << param.name; }

class SqlRefusalTest : public SqlMigrationTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SqlRefusalTest, RefusesAndLeavesTheFileByteIdentical) {
  ASSERT_TRUE(load_with({kOne}));
  GetParam().spoil(file());
  // The snapshot is taken after spoiling, so any write by the refused load, or a WAL file left
  // behind, would show.
  const auto before = read_bytes(file());
  const auto loaded = load_with(GetParam().registered);
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().starts_with("cannot load sqlite:test.db: ")) << loaded.error();
  EXPECT_NE(loaded.error().find(GetParam().error_part), std::string::npos) << loaded.error();
  EXPECT_EQ(read_bytes(file()), before);
  EXPECT_FALSE(std::filesystem::exists(file().string() + "-wal"));
}

// Marks every recorded migration as failed.
void set_incomplete(const std::filesystem::path& file) { raw_exec(file, "UPDATE _orvane_migrations SET success = 0"); }
void add_unknown_version(const std::filesystem::path& file) {
  // Version 7 is not among the registered migrations.
  raw_exec(file,
           "INSERT INTO _orvane_migrations (version, description, success, checksum, execution_time)"
           " VALUES (7, 'from the future', 1, x'00', 5)");
}
// 8192 bytes with no valid database header.
void replace_with_garbage(const std::filesystem::path& file) { write_bytes(file, std::string(8192, 'Z')); }
void damage_a_table_page(const std::filesystem::path& file) {
  // Leave the header and schema page alone so only a full read finds it.
  raw_exec(file,
           "PRAGMA journal_mode=DELETE; CREATE TABLE filler (v);"
           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
           " INSERT INTO filler SELECT randomblob(3000) FROM n;");
  auto bytes = read_bytes(file);
  // Twenty rows of 3000 bytes take the file well past the 16384 bytes needed for the overwrite
  // below.
  ASSERT_GT(bytes.size(), 4096u * 4);
  // Overwrites 200 bytes starting at offset 4096 × 3 + 8 = 12296, past the first three 4096-byte
  // blocks.
  bytes.replace(4096 * 3 + 8, 200, std::string(200, '\xA5'));
  write_bytes(file, bytes);
}
// Leaves the file alone: the checksum case differs only in the script it registers.
void keep(const std::filesystem::path&) {}

// checksum_differs registers kOne's script with one trailing space, so even a whitespace change is
// caught. damaged_page also registers kTwo, so that an upgrade is pending.
INSTANTIATE_TEST_SUITE_P(
    Spoiled, SqlRefusalTest,
    ::testing::Values(
        RefusalCase{"incomplete_migration", set_incomplete, {kOne}, "migration 1 (one) is recorded as not completed"},
        RefusalCase{"unknown_version",
                    add_unknown_version,
                    {kOne},
                    "migration 7 (from the future) is recorded but not known to this version of Orvane"},
        RefusalCase{"checksum_differs",
                    keep,
                    {Migration{1, "one", std::string(kOne.sql) + " "}},
                    "migration 1 (one) was recorded with a different script than this version registers"},
        RefusalCase{"not_a_database", replace_with_garbage, {kOne}, "file is not a database"},
        // Opening reads only the header and schema; an upgrade reads every page
        // first (faults/damaged_file_test.cpp has the ordinary start).
        RefusalCase{"damaged_page", damage_a_table_page, {kOne, kTwo}, "is damaged ("}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::sql::test_support

namespace orvane::sql::test_support {
namespace {

// A process killed in the middle of a long migration leaves either nothing or
// everything; the next load then completes the job.
TEST(SqlMigrationCrashTest, KilledMidMigrationLeavesNoHalfSchemaRecorded) {
  TempDir dir;
  const auto file = dir.path() / "test.db";
  // Two million inserted rows keep the migration running long enough for the kill to land partway
  // through.
  const Migration slow{1, "slow",
                       "CREATE TABLE big (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                       " FROM n WHERE i < 2000000) INSERT INTO big SELECT i FROM n;"
                       " CREATE TABLE after_big (y);"};
  // The child writes one byte once its bridge exists, so the parent starts watching only after
  // that point.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  // The forked child ends with _exit, so it does not run the test process's exit handlers from its
  // copy.
  if (child == 0) {
    Bridge bridge(dir.path(), {{"sqlite:test.db", {slow}}});
    const char started = 'S';
    if (::write(ready[1], &started, 1) != 1) ::_exit(2);
    bridge.handle("load", {{"db", "sqlite:test.db"}});
    ::_exit(0);
  }
  ::close(ready[1]);
  char started = 0;
  ASSERT_EQ(::read(ready[0], &started, 1), 1);
  ::close(ready[0]);
  // Kill as soon as the migration has written into the journal.
  const auto wal = file.string() + "-wal";
  std::error_code no_file;
  // Waits at most 2000 × 5 ms = 10 s, stopping once the WAL has grown to 64 KiB.
  for (int waited = 0; waited < 2000 && std::filesystem::file_size(wal, no_file) < 64 * 1024; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGKILL);
  const int status = wait_for_exit_of(child, std::chrono::seconds(20));
  // Exit status 0 means the child got through load and reached _exit(0) before the kill arrived.
  if (status == 0) GTEST_SKIP() << "the migration finished before the kill; nothing to observe";

  ASSERT_GT(std::filesystem::file_size(wal, no_file), 0u) << "the kill came before the migration wrote anything";
  // Nothing of the migration is visible: no table and no bookkeeping row.
  EXPECT_EQ(raw_query(file, "SELECT name FROM sqlite_schema"), TextRows{});
  Bridge bridge(dir.path(), {{"sqlite:test.db", {slow}}});
  run_with_deadline(std::chrono::seconds(60), "migration after a crash", [&] {
    call_ok(bridge, "load", {{"db", "sqlite:test.db"}});
  });
  // The next load runs the whole migration from the start: all 2,000,000 rows and one successful
  // record.
  EXPECT_EQ(raw_query(file, "SELECT count(*) FROM big"), TextRows{{"2000000"}});
  EXPECT_EQ(raw_query(file, "SELECT version, success FROM _orvane_migrations"), (TextRows{{"1", "1"}}));
  EXPECT_EQ(integrity_of(file), "ok");
}

}  // namespace
}  // namespace orvane::sql::test_support
