// $N parameters are bound by their number, and JSON values bind as their
// natural SQLite type.
#include <gtest/gtest.h>

#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
using SqlBindingTest = LoadedBridgeTest;

TEST_F(SqlBindingTest, BindsByNumberNotByOrderOfAppearance) {
  // $1 takes values[0] and $2 takes values[1] wherever they appear. Key order in the expected
  // object does not matter, because nlohmann::json compares objects as sorted maps.
  EXPECT_EQ(select("SELECT $2 AS second, $1 AS first", {"a", "b"}), json::parse(R"([{"first":"a","second":"b"}])"));
}

TEST_F(SqlBindingTest, NumberUsedTwiceBindsTheSameValueBothTimes) {
  // x and z both read values[0], "%ab%".
  EXPECT_EQ(select("SELECT $1 AS x, $2 AS y, $1 AS z", {"%ab%", 7}), json::parse(R"([{"x":"%ab%","y":7,"z":"%ab%"}])"));
  // As the snippet search uses it: one pattern against two columns.
  execute("CREATE TABLE t (title TEXT, content TEXT)");
  execute("INSERT INTO t VALUES ('alpha', 'x'), ('y', 'alphabet'), ('z', 'w')");
  // 'alpha' matches by its title, 'y' by its content 'alphabet', and 'z' by neither, so the one
  // bound pattern served both LIKEs.
  EXPECT_EQ(select("SELECT title FROM t WHERE title LIKE $1 OR content LIKE $1 ORDER BY title", {"%alpha%"}),
            json::parse(R"([{"title":"alpha"},{"title":"y"}])"));
}

TEST_F(SqlBindingTest, MissingValueIsAnErrorNotANull) {
  // $3 asks for a third value when only two were sent. The error gives the count sent instead of
  // binding NULL in its place; $2 going unused is not an error.
  EXPECT_EQ(select_error("SELECT $1, $3", {1, 2}), "no value for $3: 2 value(s) given");
  EXPECT_EQ(select_error("SELECT $1"), "no value for $1: 0 value(s) given");
}

TEST_F(SqlBindingTest, ValuesBeyondTheHighestNumberAreIgnored) {
  // Two extra values are not an error.
  EXPECT_EQ(select("SELECT $1 AS v", {1, 2, 3}), json::parse(R"([{"v":1}])"));
}

TEST_F(SqlBindingTest, QuestionMarkNumbersBindLikeDollarNumbers) {
  // ?N shares the numbering of $N: ?2 reads values[1], and both $1 and ?1 read values[0].
  EXPECT_EQ(select("SELECT ?2 AS b, $1 AS a, ?1 AS c", {"x", "y"}), json::parse(R"([{"a":"x","b":"y","c":"x"}])"));
}

struct BindCase {
  const char* name;
  // Sent as the only element of the values array.
  json value;
  const char* stored_type;  // typeof() of the bound value inside SQLite
  // Compared as JSON, so the uint64_t 42 and true read back as plain integers.
  json read_back;
};
void PrintTo(const BindCase& param, std::ostream* out) { *out << param.name; }

class SqlBindingTypeTest : public LoadedBridgeTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(SqlBindingTypeTest, JsonValueBindsAsItsNaturalType) {
  const auto& param = GetParam();
  // typeof() runs inside SQLite, so it shows the type that was bound, not one chosen when the
  // answer is built.
  EXPECT_EQ(select("SELECT typeof($1) AS type, $1 AS value", json::array({param.value})),
            json::array({{{"type", param.stored_type}, {"value", param.read_back}}}));
}

// A string with a NUL keeps all three bytes; true and false bind as 1 and 0; null binds as NULL.
INSTANTIATE_TEST_SUITE_P(
    Values, SqlBindingTypeTest,
    ::testing::Values(BindCase{"string", "héllo", "text", "héllo"}, BindCase{"empty_string", "", "text", ""},
                      BindCase{"string_with_nul", std::string("a\0b", 3), "text", std::string("a\0b", 3)},
                      BindCase{"integer", 200, "integer", 200}, BindCase{"negative_integer", -5, "integer", -5},
                      BindCase{"large_integer", int64_t{9007199254740993}, "integer", int64_t{9007199254740993}},
                      BindCase{"unsigned_integer", uint64_t{42}, "integer", 42}, BindCase{"real", 12.5, "real", 12.5},
                      BindCase{"true", true, "integer", 1}, BindCase{"false", false, "integer", 0},
                      BindCase{"null", nullptr, "null", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
  const char* name;
  const char* query;
  json values;
  const char* error;
};
void PrintTo(const RejectCase& param, std::ostream* out) { *out << param.name; }

class SqlBindingRejectTest : public LoadedBridgeTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(SqlBindingRejectTest, UnbindableInputIsAClearError) {
  const auto& param = GetParam();
  // Compared whole with select_error's answer.
  EXPECT_EQ(select_error(param.query, param.values), param.error);
}

// uint64_t 1 << 63 is one above the largest signed 64-bit value, so it cannot bind as an integer.
// Named parameters and $0 are refused even though a value is given.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SqlBindingRejectTest,
    ::testing::Values(
        RejectCase{"array_value", "SELECT $1", json::parse("[[1,2]]"),
                   "value for $1 is array; only strings, numbers, booleans and null can be bound"},
        RejectCase{"object_value", "SELECT $1", json::parse(R"([{"a":1}])"),
                   "value for $1 is an object; only {\"held_capture\": hash} can be bound"},
        RejectCase{"capture_not_held", "SELECT $1", json::parse(R"([{"held_capture":"abc"}])"), "capture is not held"},
        RejectCase{"unsigned_too_large", "SELECT $1", json::array({uint64_t{1} << 63}),
                   "value for $1 does not fit a 64-bit integer"},
        RejectCase{"named_parameter", "SELECT :name", json::array({1}),
                   "parameter :name is not numbered; use $1, $2, ..."},
        RejectCase{"dollar_name", "SELECT $abc", json::array({1}), "parameter $abc is not numbered; use $1, $2, ..."},
        RejectCase{"dollar_zero", "SELECT $0", json::array({1}), "parameter $0 is not valid; numbering starts at $1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::sql::test_support
