// Only an empty file or one of ours is ever written. Another program's
// SQLite database, or any other file, is refused with its path and the
// reason, and stays byte for byte as it was: no WAL switch, no table added.
#include <functional>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

// The url names the file orvane.db inside the bridge's directory, the same file each test makes or
// writes at dir.path() / "orvane.db".
constexpr const char* kUrl = "sqlite:orvane.db";

// The tables of the first version, without its indexes and seed rows.
constexpr const char* kVersionOneTables =
    "CREATE TABLE clipboard_history ( id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL,"
    " content_type TEXT NOT NULL DEFAULT 'text', preview TEXT, content_hash TEXT NOT NULL DEFAULT '',"
    " is_pinned INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')) );"
    "CREATE TABLE snippets ( id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, content TEXT NOT NULL,"
    " category TEXT, created_at TEXT, updated_at TEXT );"
    "CREATE TABLE settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL );";

// One kind of file that is not ours: how to make it, and text that the refusal must hold.
struct ForeignFile {
  const char* name;
  // Writes the file at the given path before any bridge exists; the cases that build a database
  // set journal_mode=DELETE first, so they leave no -wal file of their own.
  std::function<void(const std::filesystem::path&)> make;
  // Matched as a substring of the error, so a case may give only the tail of the message.
  const char* reason;
};
// Lets gtest print a case by its name rather than as the raw bytes of the struct.
void PrintTo(const ForeignFile& param, std::ostream* out) { *out << param.name; }

class ForeignFileTest : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignFileTest, IsRefusedWithPathAndReasonAndLeftByteIdentical) {
  TempDir dir;
  const auto file = dir.path() / "orvane.db";
  GetParam().make(file);
  // Taken after the file is made and before the bridge exists, so any byte the bridge writes, even
  // one header field, fails the comparison below.
  const auto before = read_bytes(file);
  // Built with the real migrations, so a file wrongly taken as ours would be migrated and its
  // bytes would change.
  Bridge bridge(dir.path(), schema::migrations());
  const auto error = call_error(bridge, "load", {{"db", kUrl}});
  // The refusal must name the file's full path, not only the name in the url.
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(read_bytes(file), before);
  // The cases make their databases in rollback mode and leave neither file behind, so a -wal or
  // -journal here can only come from the bridge opening the file to write.
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
}

// Each case's name becomes its test name, so the names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFileTest,
    ::testing::Values(ForeignFile{"text_file", [](const auto& f) { write_bytes(f, "my notes\n"); },
                                  "is not an Orvane history: file is not a database"},
                      ForeignFile{"short_garbage", [](const auto& f) { write_bytes(f, std::string(8192, 'Z')); },
                                  "is not an Orvane history: file is not a database"},
                      // A table of our name, even with the columns our indexes need, is not ours.
                      ForeignFile{"foreign_clipboard_history",
                                  [](const auto& f) {
                                    // Gives clipboard_history the columns that our indexes use
                                    // (created_at, is_pinned, content_hash), but not our layout,
                                    // plus one row; the table's name alone must not make the file
                                    // ours.
                                    raw_exec(f,
                                             "PRAGMA journal_mode=DELETE;"
                                             " CREATE TABLE clipboard_history (id INTEGER PRIMARY KEY, content TEXT,"
                                             "  content_hash TEXT, created_at TEXT, is_pinned INTEGER);"
                                             " INSERT INTO clipboard_history (content) VALUES ('theirs');");
                                  },
                                  "is not an Orvane history: it holds another program's tables (clipboard_history)"},
                      // Our tables with one of another program's beside them.
                      ForeignFile{"ours_and_another",
                                  [](const auto& f) {
                                    // Our three version-one tables plus accounts. The reason lists
                                    // every table in name order, ours included, because the file
                                    // as a whole is not ours.
                                    raw_exec(f, std::string("PRAGMA journal_mode=DELETE;") + kVersionOneTables +
                                                    "CREATE TABLE accounts (id, name);");
                                  },
                                  "it holds another program's tables (accounts, clipboard_history, settings, "
                                  "snippets)"},
                      // Our names, but a column of another type.
                      ForeignFile{"ours_with_another_type",
                                  [](const auto& f) {
                                    std::string tables = kVersionOneTables;
                                    // "is_pinned INTEGER" is 17 characters, so exactly that text
                                    // becomes "is_pinned TEXT". This one changed column is enough
                                    // for all three of our tables to be listed.
                                    tables.replace(tables.find("is_pinned INTEGER"), 17, "is_pinned TEXT");
                                    raw_exec(f, "PRAGMA journal_mode=DELETE;" + tables);
                                  },
                                  "it holds another program's tables (clipboard_history, settings, snippets)"},
                      ForeignFile{"other_tables",
                                  [](const auto& f) {
                                    // Adds a table and its index. Both names are listed, so the
                                    // reason names indexes as well as tables, sorted.
                                    raw_exec(f,
                                             "PRAGMA journal_mode=DELETE; CREATE TABLE accounts (id, name);"
                                             " CREATE INDEX accounts_name ON accounts(name);");
                                  },
                                  "it holds another program's tables (accounts, accounts_name)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Our own tables, as a version of Orvane made them, whose bookkeeping was
// lost: the history is the user's, adopted and upgraded without loss.
struct OwnLayout {
  const char* name;
  // Run as one script before the test inserts its rows, so it must create clipboard_history and
  // snippets with every column that those inserts name.
  const char* statements;
};
void PrintTo(const OwnLayout& param, std::ostream* out) { *out << param.name; }

// The first version's statements as shipped, with one row of each table.
constexpr const char* kVersionOne =
    "CREATE TABLE IF NOT EXISTS clipboard_history ( id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL,"
    " content_type TEXT NOT NULL DEFAULT 'text', preview TEXT, content_hash TEXT NOT NULL DEFAULT '',"
    " is_pinned INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')) );"
    "CREATE INDEX IF NOT EXISTS idx_history_created ON clipboard_history(created_at DESC);"
    "CREATE INDEX IF NOT EXISTS idx_history_pinned ON clipboard_history(is_pinned);"
    "CREATE INDEX IF NOT EXISTS idx_history_hash ON clipboard_history(content_hash);"
    "CREATE TABLE IF NOT EXISTS snippets ( id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, content TEXT"
    " NOT NULL, category TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), updated_at TEXT NOT"
    " NULL DEFAULT (datetime('now', 'localtime')) );"
    "CREATE TABLE IF NOT EXISTS settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL );"
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('history_limit', '500');"
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('global_shortcut', 'CmdOrCtrl+Shift+V');"
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('launch_at_login', 'false');";

// The second version's layout: the history's content last.
constexpr const char* kVersionTwo =
    "CREATE TABLE clipboard_history ( id INTEGER PRIMARY KEY AUTOINCREMENT, content_type TEXT NOT NULL DEFAULT"
    " 'text', preview TEXT, content_hash TEXT NOT NULL DEFAULT '', is_pinned INTEGER NOT NULL DEFAULT 0, created_at"
    " TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), content TEXT NOT NULL );"
    "CREATE INDEX idx_history_listing ON clipboard_history(is_pinned DESC, created_at DESC, id DESC);"
    "CREATE TABLE snippets ( id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, content TEXT NOT NULL,"
    " category TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), updated_at TEXT NOT NULL"
    " DEFAULT (datetime('now', 'localtime')) );"
    "CREATE TABLE settings ( key TEXT PRIMARY KEY, value TEXT NOT NULL );"
    "INSERT INTO settings (key, value) VALUES ('history_limit', '7');";

class OwnLayoutTest : public ::testing::TestWithParam<OwnLayout> {};

TEST_P(OwnLayoutTest, WithoutBookkeepingIsAdoptedAndUpgradedWithoutLoss) {
  TempDir dir;
  const auto file = dir.path() / "orvane.db";
  // The inserts give no id, so the history row gets id 1; its created_at is fixed, so no default
  // could produce the value read back.
  raw_exec(file, std::string("PRAGMA journal_mode=DELETE;") + GetParam().statements +
                     "INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned,"
                     " created_at) VALUES ('kept text', 'text', NULL, 'kept-hash', 1, '2024-05-06 07:08:09');"
                     "INSERT INTO snippets (title, content) VALUES ('t', 'kept snippet');");
  Bridge bridge(dir.path(), schema::migrations());
  // Load answers with the url when it accepts the file.
  EXPECT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl);
  // The id 1 must survive as well as the text, hash, pin and time.
  EXPECT_EQ(raw_query(file, "SELECT id, content, content_hash, is_pinned, created_at FROM clipboard_history"),
            (TextRows{{"1", "kept text", "kept-hash", "1", "2024-05-06 07:08:09"}}));
  EXPECT_EQ(raw_query(file, "SELECT content FROM snippets"), TextRows{{"kept snippet"}});
  // Every version is recorded: those the file already had, and those run since.
  const auto registered = schema::migrations();
  TextRows every_version;
  // One row for each registered migration of this url, each with success 1, whether the file
  // already had that version's layout or the version ran during load.
  for (const auto& migration : registered.at(kUrl)) {
    every_version.push_back({std::to_string(migration.version), "1"});
  }
  EXPECT_EQ(raw_query(file, "SELECT version, success FROM _orvane_migrations ORDER BY version"), every_version);
  // Upgraded to this version's layout: the content last.
  EXPECT_EQ(raw_query(file, "SELECT name FROM pragma_table_info('clipboard_history') ORDER BY cid DESC LIMIT 1"),
            TextRows{{"content"}});
  // The next id is never one the file used.
  raw_exec(file, "INSERT INTO clipboard_history (content, content_hash) VALUES ('new', 'n')");
  // The kept row is id 1, so the new insert must take 2.
  EXPECT_EQ(raw_query(file, "SELECT max(id) FROM clipboard_history"), TextRows{{"2"}});
}

INSTANTIATE_TEST_SUITE_P(Layouts, OwnLayoutTest,
                         ::testing::Values(OwnLayout{"version_one", kVersionOne},
                                           OwnLayout{"version_two", kVersionTwo}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero-byte file is not refused: it counts as having no database yet, and the full schema is
// laid into it.
TEST(ForeignFileTest, AnEmptyFileIsOursToLayTheSchemaInto) {
  TempDir dir;
  write_bytes(dir.path() / "orvane.db", "");
  Bridge bridge(dir.path(), schema::migrations());
  EXPECT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl);
  // Expects one record for each migration in the first list that migrations() registers.
  EXPECT_EQ(raw_query(dir.path() / "orvane.db", "SELECT count(*) FROM _orvane_migrations"),
            TextRows{{std::to_string(schema::migrations().begin()->second.size())}});
}

}  // namespace
}  // namespace orvane::sql::test_support
