// A damaged history is refused and left untouched. Opening reads only the
// header and the schema (a large history opens at once); the rest is read
// by a check beside the first reads, and no write happens before its verdict.
#include <functional>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
// The bridge opens this name directly under the folder it is given, so the file the tests damage
// is the folder's orvane.db.
constexpr const char* kUrl = "sqlite:orvane.db";

// A history of ours with enough rows for pages beyond the schema.
void write_history(const std::filesystem::path& dir) {
  Bridge bridge(dir, schema::migrations());
  call_ok(bridge, "load", {{"db", kUrl}});
  // Each row gets a distinct content and content_hash through the trailing number, so the 300 rows
  // spread over many table and index pages past the schema's.
  call_ok(
      bridge, "execute",
      {{"db", kUrl},
       {"query",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
        " INSERT INTO clipboard_history (content, content_hash) SELECT printf('%.900c', 'v') || i, 'h' || i FROM n"}});
}

// Page numbers start at 1, so a root page of 5 with a page size of 4096 is damaged at byte 16384;
// its first 64 bytes become 0xA5.
void damage_page_of(const std::filesystem::path& file, const std::string& object) {
  const auto root = raw_query(file, "SELECT rootpage FROM sqlite_schema WHERE name = '" + object + "'");
  const auto page_size = raw_query(file, "PRAGMA page_size");
  auto bytes = read_bytes(file);
  bytes.replace((std::stoul(root[0][0]) - 1) * std::stoul(page_size[0][0]), 64, std::string(64, '\xA5'));
  write_bytes(file, bytes);
}

// name labels the case, spoil damages the file in place, and reason must appear somewhere in the
// load's error.
struct Damage {
  const char* name;
  std::function<void(const std::filesystem::path&)> spoil;
  const char* reason;
};
// Prints only the name, because gtest cannot print the std::function member.
void PrintTo(const Damage& param, std::ostream* out) { *out << param.name; }

class DamagedAtOpenTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedAtOpenTest, LoadIsRefusedWithPathAndReason) {
  TempDir dir;
  write_history(dir.path());
  const auto file = dir.path() / "orvane.db";
  GetParam().spoil(file);
  // Taken after the damage, so an equal read at the end shows the refused load wrote nothing.
  const auto before = read_bytes(file);
  Bridge bridge(dir.path(), schema::migrations());
  const auto error = call_error(bridge, "load", {{"db", kUrl}});
  EXPECT_TRUE(error.starts_with("cannot load sqlite:orvane.db: " + file.string())) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(read_bytes(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedAtOpenTest,
    ::testing::Values(Damage{"truncated",
                             [](const auto& f) {
                               auto bytes = read_bytes(f);
                               // Halving leaves fewer bytes than the page count in the header
                               // calls for.
                               bytes.resize(bytes.size() / 2);
                               write_bytes(f, bytes);
                             },
                             "is damaged (database disk image is malformed: it is shorter than its header says"},
                      Damage{"bad_page_size",
                             [](const auto& f) {
                               auto bytes = read_bytes(f);
                               // Bytes 16 and 17 hold the page size big-endian, and 0x0300 is 768,
                               // which is not a power of two.
                               bytes[16] = 3;
                               bytes[17] = 0;
                               write_bytes(f, bytes);
                             },
                             "is damaged (its header names no valid page size)"},
                      // Page 1 past the 100-byte file header: the schema's own b-tree.
                      Damage{"schema_page",
                             [](const auto& f) {
                               auto bytes = read_bytes(f);
                               bytes.replace(100, 64, std::string(64, '\xA5'));
                               write_bytes(f, bytes);
                             },
                             "is damaged ("},
                      Damage{"checksum_mismatch",
                             [](const auto& f) {
                               // The file stays structurally sound; only the recorded checksum for
                               // version 2 differs from the registered script.
                               raw_exec(f, "UPDATE _orvane_migrations SET checksum = x'00' WHERE version = 2");
                             },
                             "was recorded with a different script than this version registers"}),
    [](const auto& info) { return std::string(info.param.name); });

// The index lies past the schema, so the load succeeds, and only the background check's verdict
// refuses later calls.
TEST(DamagedFileTest, DamageBeyondTheSchemaRefusesEveryWriteAndChangesNoByte) {
  TempDir dir;
  write_history(dir.path());
  const auto file = dir.path() / "orvane.db";
  damage_page_of(file, "idx_history_hash");
  const auto before = read_bytes(file);
  {
    Bridge bridge(dir.path(), schema::migrations());
    EXPECT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl);
    const auto error = call_error(bridge, "execute",
                                  {{"db", kUrl}, {"query", "INSERT INTO clipboard_history (content) VALUES ('x')"}});
    // The message names the path and the damage, not the URL used at load.
    EXPECT_TRUE(error.starts_with(file.string() + " is damaged (")) << error;
    // Reads, too, once the verdict is in.
    EXPECT_EQ(call_error(bridge, "select", {{"db", kUrl}, {"query", "SELECT 1"}}), error);
  }
  // Checked after the bridge's scope ends, so closing the connection also wrote nothing.
  EXPECT_EQ(read_bytes(file), before);
}

// This is the control for the damage cases: a sound file passes the check, and the delete reports
// 10 rows changed.
TEST(DamagedFileTest, SoundHistoryIsWritableAfterItsCheck) {
  TempDir dir;
  write_history(dir.path());
  Bridge bridge(dir.path(), schema::migrations());
  call_ok(bridge, "load", {{"db", kUrl}});
  EXPECT_EQ(call_ok(bridge, "execute", {{"db", kUrl}, {"query", "DELETE FROM clipboard_history WHERE id <= 10"}})[0],
            10);
}

}  // namespace
}  // namespace orvane::sql::test_support
