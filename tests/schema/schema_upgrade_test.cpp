// Version 2 over a history written by version 1: every row, id and value
// kept, the listing order kept, and a refused upgrade changes no byte.
#include <functional>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/older_history.h"
#include "support/sql_test_support.h"

namespace orvane::schema {
namespace {

using nlohmann::json;
using sql::test_support::call_error;
using sql::test_support::call_ok;
using sql::test_support::raw_exec;
using sql::test_support::raw_query;
using sql::test_support::read_bytes;
using sql::test_support::TempDir;
using sql::test_support::TextRows;

using test::kUrl;
constexpr const char* kListingIds =
    "SELECT id FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC";

sql::MigrationList version_one_only() { return {{kUrl, {migrations().at(kUrl)[0]}}}; }

class SchemaUpgradeTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }

  // A history as version 1 left it (no text read from images yet), with
  // images of 2 MB.
  void write_version_one_history() {
    test::write_older_history(
        dir.path(), version_one_only(),
        {.rows = 60, .image_bytes = 1000000, .same_second_after = 40, .image_text = false, .history_limit = "321"});
  }

  TempDir dir;
};

TEST_F(SchemaUpgradeTest, KeepsEveryRowIdValueSettingAndTheListingOrder) {
  write_version_one_history();
  // Version 1 has no text read from images; later versions seed settings.
  const test::KeptParts parts{.image_text = false, .settings = false};
  const auto before = test::read_kept(file(), parts);
  ASSERT_EQ(before.rows.size(), 59u);

  sql::Bridge v2(dir.path(), migrations());
  call_ok(v2, "load", {{"db", kUrl}});

  test::expect_kept(file(), before, parts);
  EXPECT_EQ(raw_query(file(), "SELECT value FROM settings WHERE key = 'history_limit'"), TextRows{{"321"}});
  EXPECT_EQ(raw_query(file(), "SELECT name FROM pragma_table_info('clipboard_history') ORDER BY cid DESC LIMIT 1"),
            TextRows{{"content"}});
  TextRows every_version;
  const sql::MigrationList registered = migrations();
  for (const auto& migration : registered.at(kUrl)) every_version.push_back({std::to_string(migration.version), "1"});
  EXPECT_EQ(raw_query(file(), "SELECT version, success FROM _orvane_migrations ORDER BY version"), every_version);
  EXPECT_EQ(raw_query(file(), "PRAGMA integrity_check"), TextRows{{"ok"}});
  // The deleted newest id stays used.
  EXPECT_EQ(call_ok(v2, "execute", {{"db", kUrl}, {"query", "INSERT INTO clipboard_history (content) VALUES ('new')"}}),
            json::array({1, 61}));
}

TEST_F(SchemaUpgradeTest, ListingAndSearchUseTheNewIndexes) {
  write_version_one_history();
  sql::Bridge v2(dir.path(), migrations());
  call_ok(v2, "load", {{"db", kUrl}});
  const auto plan = [&](const std::string& query) {
    std::string details;
    for (const auto& row : raw_query(file(), "EXPLAIN QUERY PLAN " + query)) details += row.back() + "; ";
    return details;
  };
  const auto listing = plan(std::string(kListingIds) + " LIMIT 200");
  EXPECT_NE(listing.find("idx_history_listing"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("TEMP B-TREE"), std::string::npos) << listing;
  const auto search = plan(
      "SELECT id FROM clipboard_history WHERE content_type = 'text' AND content LIKE '%x%'"
      " ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT 200");
  EXPECT_NE(search.find("idx_history_text"), std::string::npos) << search;
  EXPECT_EQ(search.find("TEMP B-TREE"), std::string::npos) << search;
}

// Each case leaves a version-1 history that version 2 must refuse to touch.
struct RefusedUpgrade {
  const char* name;
  std::function<void(const std::filesystem::path&)> spoil;
  const char* error_part;
};
void PrintTo(const RefusedUpgrade& param, std::ostream* out) { *out << param.name; }

class SchemaRefusedUpgradeTest : public SchemaUpgradeTest, public ::testing::WithParamInterface<RefusedUpgrade> {};

TEST_P(SchemaRefusedUpgradeTest, LeavesTheFileByteIdentical) {
  write_version_one_history();
  raw_exec(file(), "PRAGMA journal_mode=DELETE;");
  GetParam().spoil(file());
  const auto before = read_bytes(file());
  sql::Bridge v2(dir.path(), migrations());
  const auto error = call_error(v2, "load", {{"db", kUrl}});
  EXPECT_TRUE(error.starts_with("cannot load sqlite:orvane.db: ")) << error;
  EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
  EXPECT_EQ(read_bytes(file()), before);
}

void add_table_in_the_way(const std::filesystem::path& file) {
  raw_exec(file, "CREATE TABLE clipboard_history_v2 (x);");
}

// A b-tree page in the middle of the file: only a full read finds it, which
// an upgrade runs before it rewrites the history.
void damage_a_btree_page(const std::filesystem::path& file) {
  const auto root = raw_query(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'idx_history_hash'");
  const auto page_size = raw_query(file, "PRAGMA page_size");
  ASSERT_EQ(root.size(), 1u);
  const size_t at = (std::stoul(root[0][0]) - 1) * std::stoul(page_size[0][0]);
  auto bytes = read_bytes(file);
  bytes.replace(at, 200, std::string(200, '\xA5'));
  sql::test_support::write_bytes(file, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaRefusedUpgradeTest,
    ::testing::Values(
        // The rebuild meets a name it needs: the whole upgrade rolls back.
        RefusedUpgrade{"rebuild_fails", add_table_in_the_way,
                       "migration 2 (content last, listing indexes) failed: table clipboard_history_v2 already exists"},
        RefusedUpgrade{"damaged_page", damage_a_btree_page, "orvane.db is damaged ("}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::schema
