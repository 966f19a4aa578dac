// The page's own statements, run through the bridge against the real schema
// with the values the page binds.
#include <gtest/gtest.h>

#include "schema/migrations.h"
#include "support/sql_test_support.h"

namespace orvane::schema {
namespace {

using nlohmann::json;
using sql::test_support::call_error;
using sql::test_support::call_ok;
using sql::test_support::TempDir;

constexpr const char* kUrl = "sqlite:orvane.db";
// Pinned rows come first, then the newest created_at, with id breaking ties within one second; $1
// is the page size and $2 the offset.
constexpr const char* kListing =
    "SELECT * FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $1 OFFSET $2";
// contains_text is no built-in sqlite function; per the search test it matches the needle as a
// literal substring with ASCII case ignored, so % and _ are not wildcards.
constexpr const char* kSearch =
    "SELECT * FROM clipboard_history WHERE content_type = 'text' AND contains_text(content, $1)"
    " ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $2 OFFSET $3";
// Deletes every unpinned row outside the newest $1 unpinned ones, and pinned rows are never
// touched; inside the subquery is_pinned is always 0, so the order there reduces to newest first.
constexpr const char* kTrim =
    "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ("
    " SELECT id FROM clipboard_history WHERE is_pinned = 0 ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $1 "
    ")";
// The CASE turns 1 into 0 and any other value into 1.
constexpr const char* kTogglePin =
    "UPDATE clipboard_history SET is_pinned = CASE WHEN is_pinned = 1 THEN 0 ELSE 1 END WHERE id = $1";

class SchemaQueriesTest : public ::testing::Test {
 protected:
  // Gives ids 1 to 4 in insert order; the third row is pinned and the fourth is an image.
  void SetUp() override {
    call_ok(bridge, "load", {{"db", kUrl}});
    // Distinct times, so newest-first is well defined.
    insert("abc", "text", "2024-01-01 10:00:01", 0);
    insert("ABX", "text", "2024-01-01 10:00:02", 0);
    insert("a_c 50%", "text", "2024-01-01 10:00:03", 1);
    insert("abc-image-base64", "image", "2024-01-01 10:00:04", 0);
  }
  // $1 is bound twice, so each row's content_hash equals its content and can be looked up by it.
  void insert(const std::string& content, const std::string& type, const std::string& at, int pinned) {
    execute(
        "INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)"
        " VALUES ($1, $2, NULL, $1, $3, $4)",
        {content, type, pinned, at});
  }
  json execute(const std::string& query, json values = json::array()) {
    return call_ok(bridge, "execute", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  std::vector<std::string> contents(const std::string& query, json values) {
    std::vector<std::string> found;
    for (const auto& row : call_ok(bridge, "select", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}})) {
      found.push_back(row["content"]);
    }
    return found;
  }
  TempDir dir;
  sql::Bridge bridge{dir.path(), migrations()};
};

TEST_F(SchemaQueriesTest, ListingPutsPinnedFirstThenNewest) {
  // With limit 2 and offset 1, the pinned a_c 50% is skipped and the next two newest follow.
  EXPECT_EQ(contents(kListing, {200, 0}), (std::vector<std::string>{"a_c 50%", "abc-image-base64", "ABX", "abc"}));
  EXPECT_EQ(contents(kListing, {2, 1}), (std::vector<std::string>{"abc-image-base64", "ABX"}));
}

TEST_F(SchemaQueriesTest, SearchIsCaseBlindForAsciiTakesEveryCharacterAsTypedAndSkipsImages) {
  const struct {
    const char* query;
    std::vector<std::string> found;
  } cases[] = {
      {"ab", {"ABX", "abc"}}, {"AB", {"ABX", "abc"}}, {"a", {"a_c 50%", "ABX", "abc"}},
      {"a_c", {"a_c 50%"}},   {"50%", {"a_c 50%"}},   {"%", {"a_c 50%"}},
      {"_", {"a_c 50%"}},     {"c 5", {"a_c 50%"}},   {"abcd", {}},
      {"image", {}},
  };
  // image finds nothing because the only row containing it has content_type image, and the search
  // reads text rows only.
  for (const auto& c : cases) EXPECT_EQ(contents(kSearch, {c.query, 200, 0}), c.found) << c.query;
}

TEST_F(SchemaQueriesTest, TrimKeepsTheNewestUnpinnedAndEveryPinnedRow) {
  // A limit of 2 keeps the two newest unpinned rows, ids 4 and 2, and deletes abc; the pinned row
  // is left out of that count and stays.
  execute(kTrim, {2});
  EXPECT_EQ(contents(kListing, {200, 0}), (std::vector<std::string>{"a_c 50%", "abc-image-base64", "ABX"}));
}

TEST_F(SchemaQueriesTest, SameSecondCapturesAreOrderedAndTrimmedByIdNewestFirst) {
  execute("DELETE FROM clipboard_history");
  // All eight rows share one second, so their ids decide the order: newest first runs from t-7
  // down to t-0.
  for (int i = 0; i < 8; ++i) insert("t-" + std::to_string(i), "text", "2024-05-01 12:00:00", 0);
  EXPECT_EQ(contents(kListing, {3, 0}), (std::vector<std::string>{"t-7", "t-6", "t-5"}));
  execute(kTrim, {5});
  EXPECT_EQ(contents(kListing, {200, 0}), (std::vector<std::string>{"t-7", "t-6", "t-5", "t-4", "t-3"}));
}

TEST_F(SchemaQueriesTest, TrimWithoutANumericLimitIsRefusedBySqlite) {
  // A null limit makes sqlite fail the LIMIT with datatype mismatch, and the bridge reports that
  // text as the error.
  EXPECT_EQ(call_error(bridge, "execute", {{"db", kUrl}, {"query", kTrim}, {"values", {nullptr}}}),
            "datatype mismatch");
}

TEST_F(SchemaQueriesTest, TogglePinFlipsBothWays) {
  const auto pinned_of = [&] {
    return call_ok(bridge, "select",
                   {{"db", kUrl}, {"query", "SELECT is_pinned FROM clipboard_history WHERE id = 1"}})[0]["is_pinned"];
  };
  // The first element is the changed row count: 1 for id 1, and 0 for an id that does not exist.
  EXPECT_EQ(execute(kTogglePin, {1})[0], 1);
  EXPECT_EQ(pinned_of(), 1);
  execute(kTogglePin, {1});
  EXPECT_EQ(pinned_of(), 0);
  EXPECT_EQ(execute(kTogglePin, {999})[0], 0) << "a vanished id is not an error";
}

// Finds a row by its hash, then refreshes content, preview and created_at in place; id 3 and its
// pin survive, so a captured-again entry keeps its place among the pinned rows.
TEST_F(SchemaQueriesTest, UpsertLookupAndRefreshKeepIdAndPin) {
  const auto found = call_ok(bridge, "select",
                             {{"db", kUrl},
                              {"query", "SELECT id, is_pinned FROM clipboard_history WHERE content_hash = $1 LIMIT 1"},
                              {"values", {"a_c 50%"}}});
  EXPECT_EQ(found, json::parse(R"([{"id":3,"is_pinned":1}])"));
  execute(
      "UPDATE clipboard_history SET content = $1, preview = $2, created_at = datetime('now', 'localtime') WHERE id = "
      "$3",
      {"a_c 50%", "short", 3});
  const auto row = call_ok(
      bridge, "select", {{"db", kUrl}, {"query", "SELECT id, is_pinned, preview FROM clipboard_history WHERE id = 3"}});
  EXPECT_EQ(row, json::parse(R"([{"id":3,"is_pinned":1,"preview":"short"}])"));
}

// A missing key yields an empty array, not a null row or an error.
TEST_F(SchemaQueriesTest, MissingSettingSelectsNoRow) {
  EXPECT_EQ(call_ok(bridge, "select",
                    {{"db", kUrl}, {"query", "SELECT value FROM settings WHERE key = $1"}, {"values", {"nope"}}}),
            json::array());
}

}  // namespace
}  // namespace orvane::schema
