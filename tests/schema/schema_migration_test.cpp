// The first load lays down exactly the schema, indexes and seed settings;
// later loads change nothing.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::schema {
namespace {

using nlohmann::json;
using sql::test_support::call_ok;
using sql::test_support::raw_exec;
using sql::test_support::raw_query;
using sql::test_support::TempDir;
using sql::test_support::TextRows;

// Counts a script's statements by preparing them one at a time in a throwaway in-memory database,
// with next advanced past each one. Counting stops at the first statement that fails to prepare,
// or when only whitespace or comments remain and sqlite returns a null statement, so the count
// covers the prefix that prepared.
int statement_count(const std::string& script) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  int count = 0;
  const char* next = script.c_str();
  while (*next != '\0') {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &next) != SQLITE_OK) break;
    if (statement == nullptr) break;
    ++count;
    // Later statements depend on earlier tables; run each as it is counted.
    sqlite3_step(statement);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

// Pins the registered list: one database url with four migrations in order, the versions of the
// first three, every description, and nine statements in the first script.
TEST(SchemaRegistrationTest, ThreeMigrationsForTheDatabaseUrl) {
  const auto list = migrations();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_TRUE(list.contains("sqlite:orvane.db"));
  const auto& registered = list.at("sqlite:orvane.db");
  ASSERT_EQ(registered.size(), 4u);
  EXPECT_EQ(registered[0].version, 1);
  EXPECT_EQ(registered[0].description, "create initial tables");
  EXPECT_EQ(statement_count(registered[0].sql), 9);
  EXPECT_EQ(registered[1].version, 2);
  EXPECT_EQ(registered[1].description, "content last, listing indexes");
  EXPECT_EQ(registered[2].version, 3);
  EXPECT_EQ(registered[2].description, "text read from images");
  EXPECT_EQ(registered[3].description, "sync bookkeeping");
}

// Temp-directory fixture; the bridge sits in a unique_ptr so a test can drop it and build a fresh
// one on the same file, as a restart would.
class SchemaTest : public ::testing::Test {
 protected:
  static constexpr const char* kUrl = "sqlite:orvane.db";
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }
  // Replaces any existing bridge and loads the database; load answers with the url itself on
  // success.
  void load_fresh_bridge() {
    bridge = std::make_unique<sql::Bridge>(dir.path(), migrations());
    ASSERT_EQ(call_ok(*bridge, "load", {{"db", kUrl}}), kUrl);
  }
  // Bound values travel as a JSON array; as the tests below show, execute answers with the changed
  // row count followed by the last insert id.
  json execute(const std::string& query, json values = json::array()) {
    return call_ok(*bridge, "execute", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  json select(const std::string& query, json values = json::array()) {
    return call_ok(*bridge, "select", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  TempDir dir;
  std::unique_ptr<sql::Bridge> bridge;
};

// Lists every schema object by type and name, so any extra or missing table, index, trigger or
// view fails; the sqlite_autoindex entries come from UNIQUE or non-integer primary key
// constraints, and sqlite_sequence exists because some table uses AUTOINCREMENT.
TEST_F(SchemaTest, FirstLoadRunsBothVersionsAndCreatesExactlyTheSchemaAndSeeds) {
  load_fresh_bridge();
  EXPECT_EQ(raw_query(file(), "SELECT type, name, tbl_name FROM sqlite_schema ORDER BY type, name"),
            (TextRows{{"index", "idx_history_hash", "clipboard_history"},
                      {"index", "idx_history_listing", "clipboard_history"},
                      {"index", "idx_history_text", "clipboard_history"},
                      {"index", "sqlite_autoindex__orvane_migrations_1", "_orvane_migrations"},
                      {"index", "sqlite_autoindex_settings_1", "settings"},
                      {"index", "sqlite_autoindex_snippet_sync_ids_1", "snippet_sync_ids"},
                      {"index", "sqlite_autoindex_sync_devices_1", "sync_devices"},
                      {"index", "sqlite_autoindex_sync_local_1", "sync_local"},
                      {"table", "_orvane_migrations", "_orvane_migrations"},
                      {"table", "clipboard_history", "clipboard_history"},
                      {"table", "image_text", "image_text"},
                      {"table", "settings", "settings"},
                      {"table", "snippet_sync_ids", "snippet_sync_ids"},
                      {"table", "snippets", "snippets"},
                      {"table", "sqlite_sequence", "sqlite_sequence"},
                      {"table", "sync_applying", "sync_applying"},
                      {"table", "sync_devices", "sync_devices"},
                      {"table", "sync_entries", "sync_entries"},
                      {"table", "sync_local", "sync_local"},
                      {"table", "sync_outbox", "sync_outbox"},
                      {"table", "sync_snippets", "sync_snippets"},
                      {"trigger", "image_text_leaves_with_entry", "clipboard_history"},
                      {"trigger", "sync_entry_added", "clipboard_history"},
                      {"trigger", "sync_entry_deleted", "clipboard_history"},
                      {"trigger", "sync_entry_pinned", "clipboard_history"},
                      {"trigger", "sync_entry_refreshed", "clipboard_history"},
                      {"trigger", "sync_snippet_added", "snippets"},
                      {"trigger", "sync_snippet_changed", "snippets"},
                      {"trigger", "sync_snippet_deleted", "snippets"},
                      {"view", "sync_recording", "sync_recording"}}));
  // name, type, not null, default, primary key
  const auto columns = [&](const char* table) {
    // Each row gives name, declared type, not-null flag, default and primary-key position, in
    // column order; a default is shown as its SQL text, so 'text' keeps its quotes, and NULL means
    // none was declared.
    return raw_query(file(), std::string("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('") +
                                 table + "') ORDER BY cid");
  };
  // content comes last, and id, with type INTEGER at pk 1, is the rowid alias.
  EXPECT_EQ(columns("clipboard_history"), (TextRows{{"id", "INTEGER", "0", "NULL", "1"},
                                                    {"content_type", "TEXT", "1", "'text'", "0"},
                                                    {"preview", "TEXT", "0", "NULL", "0"},
                                                    {"content_hash", "TEXT", "1", "''", "0"},
                                                    {"is_pinned", "INTEGER", "1", "0", "0"},
                                                    {"created_at", "TEXT", "1", "datetime('now', 'localtime')", "0"},
                                                    {"content", "TEXT", "1", "NULL", "0"}}));
  EXPECT_EQ(columns("snippets"), (TextRows{{"id", "INTEGER", "0", "NULL", "1"},
                                           {"title", "TEXT", "1", "NULL", "0"},
                                           {"content", "TEXT", "1", "NULL", "0"},
                                           {"category", "TEXT", "0", "NULL", "0"},
                                           {"created_at", "TEXT", "1", "datetime('now', 'localtime')", "0"},
                                           {"updated_at", "TEXT", "1", "datetime('now', 'localtime')", "0"}}));
  EXPECT_EQ(columns("image_text"), (TextRows{{"entry_id", "INTEGER", "0", "NULL", "1"},
                                             {"text", "TEXT", "0", "NULL", "0"},
                                             {"failure", "TEXT", "0", "NULL", "0"},
                                             {"read_at", "TEXT", "1", "datetime('now', 'localtime')", "0"}}));
  EXPECT_EQ(columns("settings"), (TextRows{{"key", "TEXT", "0", "NULL", "1"}, {"value", "TEXT", "1", "NULL", "0"}}));
  // WHERE key keeps only the indexed columns and drops the trailing rowid entry; desc 1 marks a
  // descending column, matching the listing order pinned first, then newest, then highest id.
  EXPECT_EQ(raw_query(file(), "SELECT name, \"desc\" FROM pragma_index_xinfo('idx_history_listing') WHERE key"),
            (TextRows{{"is_pinned", "1"}, {"created_at", "1"}, {"id", "1"}}));
  // content_type leads in ascending order, so a filter on content_type = 'text' can use the same
  // descending order behind it.
  EXPECT_EQ(raw_query(file(), "SELECT name, \"desc\" FROM pragma_index_xinfo('idx_history_text') WHERE key"),
            (TextRows{{"content_type", "0"}, {"is_pinned", "1"}, {"created_at", "1"}, {"id", "1"}}));
  EXPECT_EQ(raw_query(file(), "SELECT name FROM pragma_index_info('idx_history_hash')"), TextRows{{"content_hash"}});
  // The four seeded settings; the later reload test finds still only four rows, so reloading does
  // not add the seeds again.
  EXPECT_EQ(raw_query(file(), "SELECT key, value FROM settings ORDER BY key"),
            (TextRows{{"find_text_in_images", "true"},
                      {"global_shortcut", "CmdOrCtrl+Shift+V"},
                      {"history_limit", "500"},
                      {"launch_at_login", "false"}}));
  // One bookkeeping row per applied migration, keyed by version; the versions here are 1, 2, 3 and
  // then 6, not consecutive.
  EXPECT_EQ(raw_query(file(), "SELECT version, description, success FROM _orvane_migrations ORDER BY version"),
            (TextRows{{"1", "create initial tables", "1"},
                      {"2", "content last, listing indexes", "1"},
                      {"3", "text read from images", "1"},
                      {"6", "sync bookkeeping", "1"}}));
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM clipboard_history"), TextRows{{"0"}});
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM snippets"), TextRows{{"0"}});
}

// Records the bookkeeping, drops the bridge and loads again: identical rows mean no migration ran
// twice, and history_limit still at 300 with four settings rows shows the seeds neither overwrote
// nor duplicated the user's value.
TEST_F(SchemaTest, LaterLoadsApplyNothingAndKeepTheUsersSettings) {
  load_fresh_bridge();
  execute("INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)", {"history_limit", "300"});
  const auto bookkeeping = raw_query(file(), "SELECT * FROM _orvane_migrations");
  bridge.reset();
  load_fresh_bridge();
  EXPECT_EQ(raw_query(file(), "SELECT * FROM _orvane_migrations"), bookkeeping);
  EXPECT_EQ(select("SELECT value FROM settings WHERE key = $1", {"history_limit"}),
            json::parse(R"([{"value":"300"}])"));
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM settings"), TextRows{{"4"}});
}

// Our own tables whose bookkeeping was lost are the user's history: adopted
// and upgraded without loss (another program's tables are refused: see
// tests/sql/faults/foreign_file_test.cpp).
TEST_F(SchemaTest, TablesWithoutOurBookkeepingAreAdoptedWithoutLoss) {
  // Runs only the first migration's script directly, so its tables and seeds exist without
  // bookkeeping rows, then changes data that the load must keep.
  raw_exec(file(), migrations().at(kUrl)[0].sql);
  raw_exec(file(), "INSERT INTO clipboard_history (content, content_hash) VALUES ('ours', 'h');");
  raw_exec(file(), "UPDATE settings SET value = '42' WHERE key = 'history_limit';");
  sql::Bridge adopting(dir.path(), migrations());
  EXPECT_EQ(sql::test_support::call_ok(adopting, "load", {{"db", kUrl}}), kUrl);
  EXPECT_EQ(raw_query(file(), "SELECT content, content_hash FROM clipboard_history"), (TextRows{{"ours", "h"}}));
  EXPECT_EQ(raw_query(file(), "SELECT value FROM settings WHERE key = 'history_limit'"), TextRows{{"42"}});
  // After adoption every registered migration is recorded as successful, the expected count taken
  // from the list itself.
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM _orvane_migrations WHERE success = 1"),
            TextRows{{std::to_string(migrations().at(kUrl).size())}});
}

TEST_F(SchemaTest, NewHistoryRowTakesItsDefaults) {
  load_fresh_bridge();
  execute("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)",
          {"hello", "text", nullptr, "abc"});
  // The created_at default is checked to be within five seconds of local now, since its exact
  // value cannot be known in advance.
  const auto rows = select(
      "SELECT is_pinned, created_at, abs(strftime('%s', created_at) -"
      " strftime('%s', datetime('now', 'localtime'))) <= 5 AS recent FROM clipboard_history");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["is_pinned"], 0);
  EXPECT_EQ(rows[0]["recent"], 1);
  // Nineteen characters is the datetime() text form YYYY-MM-DD HH:MM:SS.
  EXPECT_EQ(rows[0]["created_at"].get<std::string>().size(), 19u) << "YYYY-MM-DD HH:MM:SS";
}

// execute answers with rows changed and then the last insert id; after deleting id 2 the next
// insert gets 3, not 2.
TEST_F(SchemaTest, DeletedNewestIdIsNeverReused) {
  load_fresh_bridge();
  execute("INSERT INTO clipboard_history (content) VALUES ('a')");
  EXPECT_EQ(execute("INSERT INTO clipboard_history (content) VALUES ('b')"), json::array({1, 2}));
  execute("DELETE FROM clipboard_history WHERE id = 2");
  EXPECT_EQ(execute("INSERT INTO clipboard_history (content) VALUES ('c')"), json::array({1, 3}));
}

// The empty string passes NOT NULL; a JSON null bound to title is rejected, with sqlite's own
// message passed through unchanged.
TEST_F(SchemaTest, SnippetTitleMayBeEmptyButNotNull) {
  load_fresh_bridge();
  execute("INSERT INTO snippets (title, content, category) VALUES ($1, $2, $3)", {"", "body", nullptr});
  EXPECT_EQ(
      sql::test_support::call_error(*bridge, "execute",
                                    {{"db", kUrl},
                                     {"query", "INSERT INTO snippets (title, content, category) VALUES ($1, $2, $3)"},
                                     {"values", {nullptr, "body", nullptr}}}),
      "NOT NULL constraint failed: snippets.title");
}

}  // namespace
}  // namespace orvane::schema
