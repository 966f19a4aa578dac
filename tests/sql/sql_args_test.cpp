// Malformed requests get a clear error before anything touches a database,
// and SQLite's own message reaches the page unchanged.
#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

// A request and the exact error it must get back.
struct ArgsCase {
  const char* name;
  const char* command;
  // Sent as the bridge's whole argument value, so arguments that are not objects can be tested
  // too.
  json args;
  const char* error;
};
void PrintTo(const ArgsCase& param, std::ostream* out) { *out << param.name; }

// Combines the loaded fixture with gtest's parameters. Cases that must reach SQLite use
// sqlite:test.db; sqlite:other.db is a url that is never loaded.
class SqlArgsTest : public LoadedBridgeTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(SqlArgsTest, MalformedRequestIsRefusedClearly) {
  const auto& param = GetParam();
  // Compared whole, so the wording, quotes and type names (number, array, string) must match
  // exactly.
  EXPECT_EQ(call_error(bridge, param.command, param.args), param.error);
}

// The url checks refuse an empty name, "..", a path with a separator and an absolute path;
// "orvane.db" without sqlite: is refused for its scheme. A comment-only query counts as no
// statement. The last two cases carry SQLite's message word for word.
INSTANTIATE_TEST_SUITE_P(
    Requests, SqlArgsTest,
    ::testing::Values(
        ArgsCase{"unknown_command", "drop", json::object(), "unknown SQL command: drop"},
        ArgsCase{"args_not_object", "select", json::array({1}), "arguments must be an object"},
        ArgsCase{"load_without_db", "load", json::object(), "missing argument db"},
        ArgsCase{"load_db_number", "load", {{"db", 5}}, "argument db must be a string, not number"},
        ArgsCase{"select_without_db", "select", {{"query", "SELECT 1"}}, "missing argument db"},
        ArgsCase{"select_without_query", "select", {{"db", "sqlite:test.db"}}, "missing argument query"},
        ArgsCase{"query_not_string",
                 "execute",
                 {{"db", "sqlite:test.db"}, {"query", json::array()}},
                 "argument query must be a string, not array"},
        ArgsCase{"values_not_array",
                 "select",
                 {{"db", "sqlite:test.db"}, {"query", "SELECT 1"}, {"values", "x"}},
                 "argument values must be an array, not string"},
        ArgsCase{"not_loaded",
                 "select",
                 {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}},
                 "database sqlite:other.db is not loaded"},
        ArgsCase{"close_not_loaded", "close", {{"db", "sqlite:other.db"}}, "database sqlite:other.db is not loaded"},
        ArgsCase{"url_without_scheme",
                 "load",
                 {{"db", "orvane.db"}},
                 "unsupported database URL \"orvane.db\": expected sqlite:NAME"},
        ArgsCase{"url_empty_name",
                 "load",
                 {{"db", "sqlite:"}},
                 "invalid database name in \"sqlite:\": expected a plain file name"},
        ArgsCase{"url_parent_dir",
                 "load",
                 {{"db", "sqlite:.."}},
                 "invalid database name in \"sqlite:..\": expected a plain file name"},
        ArgsCase{"url_escapes_dir",
                 "load",
                 {{"db", "sqlite:../escape.db"}},
                 "invalid database name in \"sqlite:../escape.db\": expected a plain file name"},
        ArgsCase{"url_absolute",
                 "load",
                 {{"db", "sqlite:/etc/passwd"}},
                 "invalid database name in \"sqlite:/etc/passwd\": expected a plain file name"},
        ArgsCase{"two_statements",
                 "execute",
                 {{"db", "sqlite:test.db"}, {"query", "SELECT 1; SELECT 2"}},
                 "query holds more than one SQL statement; send them one at a time"},
        ArgsCase{"empty_query",
                 "execute",
                 {{"db", "sqlite:test.db"}, {"query", "  -- nothing\n"}},
                 "query holds no SQL statement"},
        ArgsCase{"sqlite_syntax_error",
                 "select",
                 {{"db", "sqlite:test.db"}, {"query", "SELEC 1"}},
                 "near \"SELEC\": syntax error"},
        ArgsCase{"sqlite_no_such_table",
                 "select",
                 {{"db", "sqlite:test.db"}, {"query", "SELECT * FROM nope"}},
                 "no such table: nope"}),
    [](const auto& info) { return std::string(info.param.name); });

using SqlStatementTest = LoadedBridgeTest;

TEST_F(SqlStatementTest, ConstraintFailureAnswersSqliteMessage) {
  execute("CREATE TABLE s (title TEXT NOT NULL)");
  // A JSON null binds as SQL NULL, which the NOT NULL column rejects; SQLite's message comes back
  // unchanged, with table and column.
  EXPECT_EQ(call_error(bridge, "execute",
                       {{"db", kUrl}, {"query", "INSERT INTO s (title) VALUES ($1)"}, {"values", {nullptr}}}),
            "NOT NULL constraint failed: s.title");
}

TEST_F(SqlStatementTest, TrailingCommentAndSemicolonAreAccepted) {
  // A semicolon and a comment after the one statement do not count as a second statement, unlike
  // "SELECT 1; SELECT 2".
  EXPECT_EQ(select("SELECT 1 AS one; -- done\n"), json::parse(R"([{"one":1}])"));
}

TEST_F(SqlStatementTest, AbsentOrNullValuesMeanNoValues) {
  // The query has no $N, so no values are needed; a missing values argument and a null one both
  // count as none.
  EXPECT_EQ(call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT 2 AS two"}}), json::parse(R"([{"two":2}])"));
  EXPECT_EQ(call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT 2 AS two"}, {"values", nullptr}}),
            json::parse(R"([{"two":2}])"));
}

}  // namespace
}  // namespace orvane::sql::test_support
