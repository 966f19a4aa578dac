// The history's rules against a real database file, case by case from the
// table the page's data functions run too (rules_cases.json), each case once
// with the content in memory and once streamed.
#include "history/history_rules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "schema/writable_history.h"

// Set in build_paths.cpp.
extern const char* const orvane_history_cases_path;

namespace orvane::history {
namespace {

// One table case together with whether its content is handed over in memory or as a stream.
struct RuleCase {
  nlohmann::json json;
  bool streamed;
};
// gtest calls PrintTo to show a parameter in failure messages, so a failing case is reported by
// its name.
void PrintTo(const RuleCase& param, std::ostream* out) {
  *out << param.json["name"].get<std::string>() << (param.streamed ? " (streamed)" : "");
}

// Each case in the table is used twice, once in memory and once streamed.
std::vector<RuleCase> load_cases() {
  std::ifstream file(orvane_history_cases_path);
  const auto table = nlohmann::json::parse(file);
  std::vector<RuleCase> cases;
  for (const auto& one : table["cases"]) {
    cases.push_back({one, false});
    cases.push_back({one, true});
  }
  return cases;
}

class TempHistory : public ::testing::Test {
 protected:
  // Opens a fresh writable history file in its own temporary directory for every test.
  void SetUp() override {
    char pattern[] = "/tmp/orvane-history-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    auto db = schema::open_writable_history(dir_ / "orvane.db");
    ASSERT_TRUE(db) << db.error();
    db_ = std::move(*db);
  }
  void TearDown() override {
    // The connection is released before the directory holding its file is removed.
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  void exec(const std::string& sql) {
    char* message = nullptr;
    // An ASSERT in a helper returns only from the helper, so a failed statement does not stop the
    // calling test.
    ASSERT_EQ(sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
  }
  // Runs a query and collects its first column of every row as text.
  std::vector<std::string> column(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
    sql::StatementHandle statement(raw);
    std::vector<std::string> values;
    while (sqlite3_step(raw) == SQLITE_ROW)
      values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    return values;
  }

  std::filesystem::path dir_;
  sql::ConnectionHandle db_;
};

// Hands `text` over in pieces of at most 3 bytes, as a stream would.
StreamedContent stream_of(const std::string& text) {
  // The position is kept in a shared_ptr so that every copy of the lambda advances the same
  // cursor.
  auto at = std::make_shared<size_t>(0);
  return StreamedContent{.size = text.size(), .read = [text, at](std::span<char> into) -> Result<size_t> {
                           // The smallest of the room given, the bytes left and 3. For "abcdefg"
                           // the reads return 3, 3, 1 and then 0, which marks the end.
                           const size_t n = std::min({into.size(), text.size() - *at, size_t{3}});
                           std::copy_n(text.data() + *at, n, into.data());
                           *at += n;
                           return n;
                         }};
}

NewEntry text_entry(const std::string& content, const std::string& hash, bool streamed) {
  NewEntry entry{.content_type = "text", .preview = std::nullopt, .content_hash = hash, .content = content};
  if (streamed) {
    // A streamed entry carries its content only through the stream.
    entry.content.clear();
    entry.streamed = stream_of(content);
  }
  return entry;
}

class HistoryRules : public TempHistory, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(HistoryRules, StoreAndListAsThePageDoes) {
  const auto& one = GetParam().json;
  // The limit row is removed first, so a case with a null limit runs without a row at all.
  exec("DELETE FROM settings WHERE key = 'history_limit'");
  if (!one["limit"].is_null()) {
    exec("INSERT INTO settings (key, value) VALUES ('history_limit', '" + one["limit"].get<std::string>() + "')");
  }
  for (const auto& row : one["rows"]) {
    // Table values are spliced into the SQL between single quotes, so they must contain none.
    exec("INSERT INTO clipboard_history (content, content_type, content_hash, is_pinned, created_at) VALUES ('" +
         row["content"].get<std::string>() + "', 'text', '" + row["hash"].get<std::string>() + "', " +
         (row.value("pinned", false) ? "1" : "0") + ", '" + row["created_at"].get<std::string>() + "')");
  }
  std::optional<std::string> kept_id;
  // The id is taken before storing; checking it against the returned id shows the existing row's
  // id was reused.
  if (one.contains("keeps_id_of")) {
    kept_id = column("SELECT id FROM clipboard_history WHERE content = '" + one["keeps_id_of"].get<std::string>() + "'")
                  .at(0);
  }
  const auto& store = one["store"];
  const NewEntry entries[] = {text_entry(store["content"], store["hash"], GetParam().streamed)};
  auto ids = store_entries(db_.get(), entries);
  ASSERT_TRUE(ids) << ids.error();
  // Pinned rows are marked with a leading '*', in the same order the listing uses.
  EXPECT_EQ(column(std::string("SELECT CASE WHEN is_pinned THEN '*' ELSE '' END || content FROM clipboard_history ") +
                   std::string(kListingOrder)),
            one["listing"].get<std::vector<std::string>>());
  if (kept_id) {
    EXPECT_EQ(std::to_string(ids->at(0)), *kept_id);
  }
  // Both ways of handing over content must leave only text values in the content column.
  EXPECT_EQ(column("SELECT DISTINCT typeof(content) FROM clipboard_history"), (std::vector<std::string>{"text"}))
      << "stored as text, whichever way it came";
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryRules, ::testing::ValuesIn(load_cases()), [](const auto& info) {
  // Test names may only contain letters, digits and underscores, so every other character in the
  // case name becomes '_'.
  std::string name = info.param.json["name"].template get<std::string>() + (info.param.streamed ? "_streamed" : "");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

// The order of same-second rows must come from the query, not from an index
// the planner happens to walk: without the listing indexes, a trim ordered
// by time alone kept the oldest of them.
TEST_F(TempHistory, TheTrimKeepsTheLaterOfSameSecondRowsWithoutTheListingIndexes) {
  // Without these indexes, only the ORDER BY of kListingOrder can decide the order of rows with
  // equal times.
  exec("DROP INDEX idx_history_listing; DROP INDEX idx_history_text;");
  // With a limit of 3, storing one more row after four must trim two of the four rows that share a
  // timestamp.
  exec("UPDATE settings SET value = '3' WHERE key = 'history_limit'");
  for (const char* content : {"first", "second", "third", "fourth"}) {
    exec(std::string("INSERT INTO clipboard_history (content, content_hash, created_at) VALUES ('") + content +
         "', 'h-" + content + "', '2020-01-01 00:00:00')");
  }
  const NewEntry entries[] = {text_entry("new", "h-new", false)};
  ASSERT_TRUE(store_entries(db_.get(), entries));
  // Among the equal timestamps, the rows inserted later ("fourth", "third") are the ones kept.
  EXPECT_EQ(column(std::string("SELECT content FROM clipboard_history ") + std::string(kListingOrder)),
            (std::vector<std::string>{"new", "fourth", "third"}));
}

TEST(HistoryLimit, IsReadAsThePageReadsIt) {
  // Leading blanks and a sign are accepted, a 0x or 0X prefix reads hex, and parsing stops at the
  // first character that cannot continue the number: "12.5" gives 12, "300abc" gives 300. Text
  // with no digits at all, or "0x" without a hex digit, gives no limit.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"500", 500}, {"300abc", 300}, {"12.5", 12}, {"  42", 42}, {"+7", 7}, {"-5", -5},  {"0x20", 32},
      {"0X1f", 31}, {"-0x10", -16},  {"0xg", {}},  {"abc", {}},  {"", {}},  {"   ", {}}, {"- 5", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_history_limit(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace orvane::history
