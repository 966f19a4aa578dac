// Reading the text in images against the real parts: a PNG that ImageMagick
// renders with a known sentence, a history file made by the real bridge,
// Tesseract, and the page's search statement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clipboard/base64.h"
#include "image_text/image_text_reading.h"
#include "schema/migrations.h"
#include "search/history_search.h"
#include "support/sql_test_support.h"

namespace orvane::image_text {
namespace {

using nlohmann::json;
using sql::test_support::call_ok;
using sql::test_support::raw_query;
using sql::test_support::read_bytes;
using sql::test_support::TempDir;
using sql::test_support::TextRows;
using Outcome = ImageTextReading::Outcome;

// The bridge names the database by this URL. file() is the same orvane.db inside dir, which the
// reader and raw_query open directly.
constexpr const char* kUrl = "sqlite:orvane.db";

// Each test gets a fresh directory, a bridge running the schema migrations there, and a reader
// pointed at the same file whose report lines collect in reports. Members are built in declaration
// order, so dir exists before bridge and reading use its path, and reports exists before the
// reader's callback can append to it.
class ImageTextReadingTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "orvane.db"; }
  // The history file only exists once the bridge has loaded it; before that the reader finds
  // nothing to read.
  void load() { call_ok(bridge, "load", {{"db", kUrl}}); }
  json sql(const char* command, const std::string& query, json values = json::array()) {
    return call_ok(bridge, command, {{"db", kUrl}, {"query", query}, {"values", std::move(values)}});
  }
  // The timestamp doubles as the content hash. The new row's id is taken from the second element
  // of the execute result.
  int64_t add_image(const std::string& content, const std::string& at) {
    return sql("execute",
               "INSERT INTO clipboard_history (content, content_type, content_hash, created_at)"
               " VALUES ($1, 'image', $2, $3)",
               {content, at, at})[1];
  }
  // Renders the sentence in black on a white 1000x140 canvas with ImageMagick's convert, then
  // returns the PNG as base64 like an image entry's content. The sentence sits inside single
  // quotes in a shell command, so it must not contain one.
  std::string rendered_sentence(const std::string& sentence) {
    const auto png = dir.path() / "sentence.png";
    const std::string command =
        "convert -size 1000x140 xc:white -font DejaVu-Sans -pointsize 40 -fill black"
        " -annotate +20+85 '" +
        sentence + "' png:'" + png.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = read_bytes(png);
    return clipboard::base64_encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }
  std::vector<int64_t> search(const std::string& query) {
    // The page's statement (ui/src/features/search/searchSql.ts builds the same).
    const std::string statement = search::search_statement_text("id", "$1", "200");
    std::vector<int64_t> ids;
    // Each result row is an object; only its id is kept, in the order the statement returns the
    // rows.
    for (const auto& row : sql("select", statement, {query})) {
      ids.push_back(row["id"]);
    }
    return ids;
  }
  TempDir dir;
  sql::Bridge bridge{dir.path(), schema::migrations()};
  std::vector<std::string> reports;
  ImageTextReading reading{file(), [this](const std::string& line) { reports.push_back(line); }};
};

TEST_F(ImageTextReadingTest, AScreenshotIsFoundByAWordOfItsTextOnceRead) {
  EXPECT_EQ(reading.step(), Outcome::NothingToRead);  // no history file yet
  load();
  const int64_t broken = add_image("bm90IGEgUE5H", "2024-01-01 10:00:00");  // "not a PNG", older
  const int64_t screenshot =
      add_image(rendered_sentence("Quarterly invoice overdue since Friday"), "2024-01-01 10:00:01");
  EXPECT_EQ(search("invoice"), std::vector<int64_t>{});  // not read yet

  // One image is read per step, and the newer screenshot goes first, so the broken entry waits for
  // the next step.
  EXPECT_EQ(reading.step(), Outcome::Read);  // newest first
  EXPECT_EQ(search("invoice"), std::vector<int64_t>{screenshot});
  EXPECT_EQ(search("OVERDUE quarterly"), std::vector<int64_t>{screenshot});

  EXPECT_EQ(reading.step(), Outcome::Failed);
  // Both outcomes are stored: the broken entry has a failure and no text, and the screenshot has
  // text and no failure.
  EXPECT_EQ(raw_query(file(), "SELECT entry_id, text IS NULL, failure IS NOT NULL FROM image_text ORDER BY entry_id"),
            (TextRows{{std::to_string(broken), "1", "1"}, {std::to_string(screenshot), "0", "0"}}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("cannot read the text in image entry " + std::to_string(broken)), std::string::npos);
  // A failure is kept, never tried again.
  EXPECT_EQ(reading.step(), Outcome::NothingToRead);
  EXPECT_EQ(reports.size(), 1u);
}

// Counts the entries in Linux's /proc/self/task, one for each thread of this process.
size_t threads_of_this_process() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST_F(ImageTextReadingTest, ReadsOnItsOwnThreadAloneAndReadsAgainAfterLettingGoOfItsMemory) {
  load();
  const int64_t first = add_image(rendered_sentence("Quarterly invoice overdue since Friday"), "2024-01-01 10:00:00");
  // The count is taken after the image is added and before the read, so any thread left behind by
  // the read would raise it.
  const size_t threads = threads_of_this_process();
  EXPECT_EQ(reading.step(), Outcome::Read);
  // Tesseract's loops would otherwise start helper threads that stay.
  EXPECT_EQ(threads_of_this_process(), threads);
  EXPECT_EQ(reading.step(), Outcome::NothingToRead);
  reading.rest();  // the recogniser, its dictionaries and the heap let go of
  reading.rest();  // and nothing to let go of the second time
  // A read after rest shows the reader can start again after letting go of everything, and both
  // entries stay searchable by their own words.
  const int64_t second = add_image(rendered_sentence("Weekly pipeline review at noon"), "2024-01-01 10:00:01");
  EXPECT_EQ(reading.step(), Outcome::Read);
  EXPECT_EQ(search("pipeline"), std::vector<int64_t>{second});
  EXPECT_EQ(search("invoice"), std::vector<int64_t>{first});
  EXPECT_TRUE(reports.empty());
}

TEST_F(ImageTextReadingTest, TheSettingTurnsReadingOffAndBackOn) {
  load();
  add_image(rendered_sentence("Kept for later"), "2024-01-01 10:00:00");
  // The setting is checked at each step. While it is false, nothing is read or recorded; once it
  // is true again, the waiting image is read.
  sql("execute", "INSERT OR REPLACE INTO settings (key, value) VALUES ('find_text_in_images', 'false')");
  EXPECT_EQ(reading.step(), Outcome::Off);
  EXPECT_EQ(raw_query(file(), "SELECT count(*) FROM image_text"), TextRows{{"0"}});
  sql("execute", "INSERT OR REPLACE INTO settings (key, value) VALUES ('find_text_in_images', 'true')");
  EXPECT_EQ(reading.step(), Outcome::Read);
}

// The directory holds osd, deu, eng and fra data files plus an unrelated font. The expected string
// puts eng first, then deu and fra, leaves out osd, and ignores the non-traineddata file.
TEST(InstalledLanguagesTest, EnglishFirstThenEveryOtherLanguageButOrientation) {
  TempDir dir;
  for (const char* name : {"osd", "deu", "eng", "fra"}) {
    sql::test_support::write_bytes(dir.path() / (std::string(name) + ".traineddata"), "x");
  }
  sql::test_support::write_bytes(dir.path() / "pdf.ttf", "x");
  EXPECT_EQ(installed_languages(dir.path().string()), "eng+deu+fra");
}

}  // namespace
}  // namespace orvane::image_text
