// What each stored value looks like to the page, and what execute answers.
#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;

// One case: the SQL literal inserted into the untyped column, and the JSON value the page must get
// back for it.
struct CellCase {
  const char* name;
  const char* expression;
  json expected;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CellCase& param, std::ostream* out) { *out << param.name; }

class SqlRowTypesTest : public LoadedBridgeTest, public ::testing::WithParamInterface<CellCase> {};

// The column is declared with no type, so SQLite gives it no affinity and keeps each value in the
// storage class of its literal; the JSON type seen here follows from that class alone.
TEST_P(SqlRowTypesTest, StoredValueReachesThePageAs) {
  const auto& param = GetParam();
  execute("CREATE TABLE cells (v)");
  execute(std::string("INSERT INTO cells (v) VALUES (") + param.expression + ")");
  const auto rows = select("SELECT v FROM cells");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], param.expected);
  // Needed beside the equality check because JSON comparison treats 42 and 42.0 as equal; only the
  // type shows that an integer came back as a floating value.
  EXPECT_EQ(rows[0]["v"].type(), param.expected.type()) << "integers must stay integers";
}

// A blob comes back as an array of byte values (x'00FF10' gives [0, 255, 16]). In the last case
// the 0xFF byte is replaced by U+FFFD, encoded EF BF BD. The expected literal is split after it
// because "\xBDb" would be read as one hex escape taking in the b.
INSTANTIATE_TEST_SUITE_P(Cells, SqlRowTypesTest,
                         ::testing::Values(CellCase{"integer", "42", 42}, CellCase{"negative", "-7", -7},
                                           CellCase{"int64_max", "9223372036854775807", int64_t{9223372036854775807}},
                                           CellCase{"real", "2.5", 2.5}, CellCase{"text", "'abc'", "abc"},
                                           CellCase{"unicode_text", "'日本 ✓'", "日本 ✓"},
                                           CellCase{"empty_text", "''", ""}, CellCase{"null", "NULL", nullptr},
                                           CellCase{"blob", "x'00FF10'", json::array({0, 255, 16})},
                                           CellCase{"empty_blob", "x''", json::array()},
                                           // Bytes that are not UTF-8 stored as TEXT by another client must
                                           // not make the answer unserialisable.
                                           CellCase{"invalid_utf8_text", "CAST(x'61FF62' AS TEXT)",
                                                    "a\xEF\xBF\xBD"
                                                    "b"}),
                         [](const auto& info) { return std::string(info.param.name); });

using SqlExecuteTest = LoadedBridgeTest;

// execute answers [rows changed, last insert id]. Traced: one insert gives [1, 1]; two more give
// [2, 3]; the update of ids 2 and 3 gives [2, 3] with the id unchanged; deleting the absent id 99
// gives [0, 3].
TEST_F(SqlExecuteTest, AnswersRowsAffectedAndLastInsertId) {
  EXPECT_EQ(execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"), json::array({0, 0}));
  EXPECT_EQ(execute("INSERT INTO t (v) VALUES ($1)", {"a"}), json::array({1, 1}));
  EXPECT_EQ(execute("INSERT INTO t (v) VALUES ($1), ($2)", {"b", "c"}), json::array({2, 3}));
  EXPECT_EQ(execute("UPDATE t SET v = 'z' WHERE id >= $1", {2}), json::array({2, 3}));
  EXPECT_EQ(execute("DELETE FROM t WHERE id = $1", {99}), json::array({0, 3}));
  // A statement that changes no row must not repeat the previous count.
  EXPECT_EQ(execute("CREATE INDEX t_v ON t(v)"), json::array({0, 3}));
}

// The 3 inserted into the REAL column is stored as a real by that column's affinity, so it is
// expected as 3.0; an empty result must be an empty array.
TEST_F(SqlExecuteTest, SelectAnswersRowsKeyedByColumnName) {
  execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, note TEXT)");
  execute("INSERT INTO t VALUES (1, 'a', 1.5, NULL), (2, 'b', 3, 'x')");
  EXPECT_EQ(select("SELECT * FROM t ORDER BY id"), json::parse(R"([
      {"id":1,"name":"a","score":1.5,"note":null},
      {"id":2,"name":"b","score":3.0,"note":"x"}])"));
  EXPECT_EQ(select("SELECT * FROM t WHERE id > 5"), json::array());
}

}  // namespace
}  // namespace orvane::sql::test_support
