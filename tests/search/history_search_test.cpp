// The page's search statement through the real bridge on a real file: which
// entries each query finds, in which order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "schema/migrations.h"
#include "search/history_search.h"
#include "support/sql_test_support.h"

namespace orvane::search {
namespace {

using nlohmann::json;
using sql::test_support::call_ok;
using sql::test_support::TempDir;

// The bridge's name for the history file, which sits in the fixture's directory.
constexpr const char* kUrl = "sqlite:orvane.db";

// The statement the page and the command line run (the page's
// ui/src/features/search/searchSql.ts builds the same text).
std::string page_search() { return search_statement_text("id", "$1", "$2"); }

// Runs the page's search statement through a bridge on a temporary file and names each found entry
// by its label.
class HistorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    call_ok(bridge, "load", {{"db", kUrl}});
    // The word sits more than 2100 bytes into a text of over 4000, so a match far from the start
    // must still be found.
    const std::string long_text = std::string(2100, '.') + " the kaleidoscope in the middle " + std::string(2150, '.');
    add("pipeline-for-staging", "text", "pipeline for staging", "2024-01-01 10:00:01", 0);
    add("muenchen", "text", "Wir fahren nach München.", "2024-01-01 10:00:02", 0);
    add("long", "text", long_text, "2024-01-01 10:00:03", 0);
    add("configuration", "text", "nginx configuration file", "2024-01-01 10:00:04", 0);
    // Added fifth but stamped oldest: the order the tests expect comes from created_at, not from
    // id.
    add("staging-pipeline", "text", "the staging pipeline is green", "2024-01-01 10:00:00", 0);  // oldest
    add("stagign-pipeline", "text", "stagign pipeline notes", "2024-01-01 10:00:09", 0);         // newest, a typo
    add("pinned-staging", "text", "staging credentials", "2024-01-01 09:00:00", 1);
    add("percent", "text", "done 100% of it", "2024-01-01 10:00:05", 0);
    add("thousand", "text", "done 1000 of it", "2024-01-01 10:00:06", 0);
    add("screenshot", "image", "iVBORw0KGgo-image-base64", "2024-01-01 10:00:07", 0);
    add("unread-image", "image", "iVBORw0KGgo-other-image", "2024-01-01 10:00:08", 0);
    // Only the screenshot gets read text. The other image has none, so "invoice" can find only the
    // screenshot.
    execute("INSERT INTO image_text (entry_id, text) VALUES ($1, $2)",
            {ids.at("screenshot"), "Invoice total due Friday"});
  }
  void add(const std::string& name, const std::string& type, const std::string& content, const std::string& at,
           int pinned) {
    // content_hash gets the label, so every row's hash differs. The second element of the result
    // is the new row's id.
    const json result = execute(
        "INSERT INTO clipboard_history (content, content_type, preview, content_hash, is_pinned, created_at)"
        " VALUES ($1, $2, NULL, $3, $4, $5)",
        {content, type, name, pinned, at});
    ids[name] = result[1];
    names[result[1].get<int64_t>()] = name;
  }
  json execute(const std::string& query, json values) {
    return call_ok(bridge, "execute", {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  // Binds the query and a limit of 200. names.at throws if a found id was never added here.
  std::vector<std::string> found(const std::string& query) {
    std::vector<std::string> out;
    const json rows =
        call_ok(bridge, "select", {{"db", kUrl}, {"query", page_search()}, {"values", json::array({query, 200})}});
    for (const auto& row : rows) out.push_back(names.at(row["id"].get<int64_t>()));
    return out;
  }
  TempDir dir;
  // dir is declared before bridge, so the directory exists when the bridge is built from it.
  sql::Bridge bridge{dir.path(), schema::migrations()};
  std::map<std::string, int64_t> ids;
  std::map<int64_t, std::string> names;
};

// "ng" has fewer than five letters, so it allows no typos. It finds only entries that contain it,
// pinned first and then newest first: configuration, then pipeline-for-staging, then
// staging-pipeline.
TEST_F(HistorySearchTest, EachQueryFindsItsEntriesInGroupThenPinThenAgeOrder) {
  using Names = std::vector<std::string>;
  const struct {
    const char* query;
    Names expected;
  } cases[] = {
      {"kaleidoscope", {"long"}},
      // the phrase first, then both words in another order, then a typo of one
      {"staging pipeline", {"staging-pipeline", "pipeline-for-staging", "stagign-pipeline"}},
      {"MÜNCHEN", {"muenchen"}},
      {"kaleidoscpoe", {"long"}},
      {"configuartion", {"configuration"}},
      {"for staging", {"pipeline-for-staging"}},
      // pinned first within its group, then newest first; the typo last
      {"staging", {"pinned-staging", "pipeline-for-staging", "staging-pipeline", "stagign-pipeline"}},
      {"ü", {"muenchen"}},
      {"ng", {"pinned-staging", "configuration", "pipeline-for-staging", "staging-pipeline"}},
      {"100%", {"percent"}},
      {"friday INVOICE", {"screenshot"}},
      {"invoice", {"screenshot"}},
      {"nothing like this", {}},
  };
  // Each failing case is reported with its query.
  for (const auto& c : cases) EXPECT_EQ(found(c.query), c.expected) << c.query;
}

TEST_F(HistorySearchTest, AnImageLeavesWithItsTextAndTheSettingIsSeeded) {
  // Deleting the entry must also remove its image_text row; the count below checks that.
  execute("DELETE FROM clipboard_history WHERE id = $1", {ids.at("screenshot")});
  EXPECT_EQ(found("invoice"), std::vector<std::string>{});
  EXPECT_EQ(
      call_ok(bridge, "select",
              {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM image_text"}, {"values", json::array()}})[0]["n"],
      0);
  // Migrations seed find_text_in_images with "true" on a new file.
  EXPECT_EQ(call_ok(bridge, "select",
                    {{"db", kUrl},
                     {"query", "SELECT value FROM settings WHERE key = 'find_text_in_images'"},
                     {"values", json::array()}})[0]["value"],
            "true");
}

TEST_F(HistorySearchTest, ExcerptAndMarksReachThePageInItsUnits) {
  const json rows = call_ok(bridge, "select",
                            {{"db", kUrl},
                             {"query",
                              "SELECT search_excerpt(content, $1) AS excerpt, search_marks(content, $1) AS marks,"
                              " is_single_link(content) AS link FROM clipboard_history WHERE id = $2"},
                             {"values", json::array({"MÜNCHEN", ids.at("muenchen")})}});
  ASSERT_EQ(rows.size(), 1u);
  // Positions are in UTF-16 units. "Wir fahren nach " is 16 units and "München" 7, which gives
  // {16, 23}. In UTF-8 bytes the end would be 24, because "ü" takes two bytes.
  EXPECT_EQ(json::parse(rows[0]["excerpt"].get<std::string>()),
            (json{{"text", "Wir fahren nach München."}, {"marks", {{16, 23}}}}));
  EXPECT_EQ(json::parse(rows[0]["marks"].get<std::string>()), (json{{16, 23}}));
  // The text is not a single URL, so is_single_link gives 0.
  EXPECT_EQ(rows[0]["link"], 0);
}

}  // namespace
}  // namespace orvane::search
