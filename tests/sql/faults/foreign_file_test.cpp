// Only an empty file or one of ours is ever written. Another program's
// SQLite database, or any other file, is refused with its path and the
// reason, and stays byte for byte as it was: no WAL switch, no table added.
#include <functional>

#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

constexpr const char* kUrl = "sqlite:orvane.db";

struct ForeignFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
};
void PrintTo(const ForeignFile& param, std::ostream* out) { *out << param.name; }

class ForeignFileTest : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignFileTest, IsRefusedWithPathAndReasonAndLeftByteIdentical) {
  TempDir dir;
  const auto file = dir.path() / "orvane.db";
  GetParam().make(file);
  const auto before = read_bytes(file);
  Bridge bridge(dir.path(), schema::migrations());
  const auto error = call_error(bridge, "load", {{"db", kUrl}});
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(read_bytes(file), before);
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFileTest,
    ::testing::Values(ForeignFile{"text_file", [](const auto& f) { write_bytes(f, "my notes\n"); },
                                  "is not an Orvane history: file is not a database"},
                      ForeignFile{"short_garbage", [](const auto& f) { write_bytes(f, std::string(8192, 'Z')); },
                                  "is not an Orvane history: file is not a database"},
                      // A table of our name, even with the columns our indexes need, is not ours.
                      ForeignFile{"foreign_clipboard_history",
                                  [](const auto& f) {
                                    raw_exec(f,
                                             "PRAGMA journal_mode=DELETE;"
                                             " CREATE TABLE clipboard_history (id INTEGER PRIMARY KEY, content TEXT,"
                                             "  content_hash TEXT, created_at TEXT, is_pinned INTEGER);"
                                             " INSERT INTO clipboard_history (content) VALUES ('theirs');");
                                  },
                                  "is not an Orvane history: it holds another program's tables (clipboard_history)"},
                      ForeignFile{"other_tables",
                                  [](const auto& f) {
                                    raw_exec(f,
                                             "PRAGMA journal_mode=DELETE; CREATE TABLE accounts (id, name);"
                                             " CREATE INDEX accounts_name ON accounts(name);");
                                  },
                                  "it holds another program's tables (accounts, accounts_name)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForeignFileTest, AnEmptyFileIsOursToLayTheSchemaInto) {
  TempDir dir;
  write_bytes(dir.path() / "orvane.db", "");
  Bridge bridge(dir.path(), schema::migrations());
  EXPECT_EQ(call_ok(bridge, "load", {{"db", kUrl}}), kUrl);
  EXPECT_EQ(raw_query(dir.path() / "orvane.db", "SELECT count(*) FROM _orvane_migrations"), TextRows{{"3"}});
}

}  // namespace
}  // namespace orvane::sql::test_support
