// The merge through real database files and a real folder: two devices, each
// changing its history and snippets with the page's own statements, then
// exchanging rounds. Each case ends with both devices showing the same rows,
// and those rows are the ones expected.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

// One step of a case, on device 'a' (alpha) or 'b' (beta).
struct Step {
  // Round runs one exchange for the device named in who, Settle runs the fixture's settle over
  // every device, and RunAhead moves that device's clock forward by ms.
  enum class Do { Copy, Pin, Delete, Sql, RunAhead, Round, Settle } what;
  // 'b' selects beta; any other value, including the default 0, selects alpha. Settle ignores it.
  char who = 0;
  std::string text;  // the content copied, pinned or deleted, or the statement
  // Used only by RunAhead.
  uint64_t ms = 0;
};

Step copy(char who, const char* text) { return {Step::Do::Copy, who, text}; }
// The page's statements: pin by content, delete by id.
Step pin(char who, const char* text) { return {Step::Do::Pin, who, text}; }
// The content is turned into an id on the acting device when the step runs, as the page deletes by
// id.
Step remove(char who, const char* text) { return {Step::Do::Delete, who, text}; }
// Runs the statement on the device unchanged.
Step sql(char who, const char* statement) { return {Step::Do::Sql, who, statement}; }
// What `who` does next is later than anything the other does meanwhile.
Step run_ahead(char who, uint64_t ms = 60'000) { return {Step::Do::RunAhead, who, {}, ms}; }
Step round_on(char who) { return {Step::Do::Round, who}; }
Step settled() { return {Step::Do::Settle}; }

// The expected rows must match on both devices after the test's final settle.
struct MergeCase {
  const char* name;
  std::vector<Step> steps;
  Rows history;   // content, is_pinned on both devices
  Rows snippets;  // title, content on both devices
};

// Lets gtest print a failing case by its name.
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class MergeCases : public SyncDevices, public ::testing::WithParamInterface<MergeCase> {
 protected:
  void run(const Step& step, TestDevice& a, TestDevice& b) {
    // Round and Settle ignore device when they act on the whole fixture.
    TestDevice& device = step.who == 'b' ? b : a;
    switch (step.what) {
      case Step::Do::Copy: device.copy_text(step.text); break;
      case Step::Do::Pin:
        // The content is pasted into the statement, so case texts must not contain a quote.
        device.exec("UPDATE clipboard_history SET is_pinned = 1 WHERE content = '" + step.text + "'");
        break;
      case Step::Do::Delete: device.exec("DELETE FROM clipboard_history WHERE id = " + device.id_of(step.text)); break;
      case Step::Do::Sql: device.exec(step.text); break;
      case Step::Do::RunAhead: device.run_ahead(step.ms); break;
      case Step::Do::Round: round(device); break;
      case Step::Do::Settle: settle(); break;
    }
  }
};

TEST_P(MergeCases, BothDevicesShowTheExpectedRows) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  // Steps run in table order. A settle always follows, even when the last step was one.
  for (const Step& step : GetParam().steps) run(step, a, b);
  settle();
  EXPECT_EQ(a.history(), GetParam().history) << "alpha";
  EXPECT_EQ(b.history(), GetParam().history) << "beta";
  EXPECT_EQ(a.snippets(), GetParam().snippets) << "alpha";
  EXPECT_EQ(b.snippets(), GetParam().snippets) << "beta";
}

// Where two changes race, a run_ahead before the second one puts it later in time than the first,
// so the case's expected winner does not depend on clock resolution.
const MergeCase kCases[] = {
    {"a copy on one appears on the other", {copy('a', "hello")}, {{"hello", "0"}}, {}},
    {"a pin on one pins on the other", {copy('a', "hello"), settled(), pin('b', "hello")}, {{"hello", "1"}}, {}},
    {"a delete on one deletes on the other",
     {copy('a', "hello"), copy('a', "kept"), settled(), remove('b', "hello")},
     {{"kept", "0"}},
     {}},
    {"the same content copied on both is one entry", {copy('a', "same"), copy('b', "same")}, {{"same", "0"}}, {}},
    {"a pin racing a later delete: the delete wins",
     {copy('a', "raced"), settled(), pin('a', "raced"), run_ahead('b'), remove('b', "raced"), round_on('a'),
      round_on('b')},
     {},
     {}},
    {"a delete racing a later pin: the delete still wins (a pin keeps no deleted entry)",
     {copy('a', "raced"), settled(), remove('a', "raced"), run_ahead('b'), pin('b', "raced")},
     {},
     {}},
    {"a copy after a delete elsewhere brings the entry back, unpinned",
     {copy('a', "again"), pin('a', "again"), settled(), remove('a', "again"), settled(), run_ahead('b'),
      copy('b', "again")},
     {{"again", "0"}},
     {}},
    {"a copy made again after a delete starts unpinned everywhere, whatever pin was in flight",
     {copy('a', "again"), settled(), remove('a', "again"), round_on('a'), run_ahead('b'),
      pin('b', "again"),  // b has not seen the delete yet
      round_on('b'),
      round_on('a'),  // the pin arrives after the delete: nothing to pin here
      run_ahead('a', 120'000), copy('a', "again")},
     {{"again", "0"}},
     {}},
    {"an older copy arriving after a delete stays deleted",
     {copy('a', "old"),  // not yet exchanged
      run_ahead('b'), copy('b', "old"), round_on('b'), remove('b', "old"), round_on('b'),
      round_on('a')},  // a's older copy meets b's later delete
     {},
     {}},
    {"a snippet changed on both while apart: the later change holds",
     {sql('a', "INSERT INTO snippets (title, content) VALUES ('greeting', 'hello')"), settled(),
      sql('a', "UPDATE snippets SET content = 'from alpha'"), run_ahead('b'),
      sql('b', "UPDATE snippets SET content = 'from beta'")},
     {},
     {{"greeting", "from beta"}}},
    {"a snippet deleted on one and changed later on the other comes back changed",
     {sql('a', "INSERT INTO snippets (title, content) VALUES ('sig', 'one')"), settled(),
      sql('a', "DELETE FROM snippets"), run_ahead('b'), sql('b', "UPDATE snippets SET content = 'two'")},
     {},
     {{"sig", "two"}}},
    {"snippets added on both are both kept",
     {sql('a', "INSERT INTO snippets (title, content) VALUES ('a', '1')"),
      sql('b', "INSERT INTO snippets (title, content) VALUES ('b', '2')")},
     {},
     {{"a", "1"}, {"b", "2"}}},
};

// gtest names allow only letters, digits and underscores, so every other character becomes '_';
// for example "the delete wins (a pin...)" becomes "the_delete_wins__a_pin...". The cast to
// unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, MergeCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// Helpers that find the folder files a device wrote, so tests can damage, truncate or hide them.
class SyncExchange : public SyncDevices {
 protected:
  // `a` copies "first" and "second", a round each: two records in its log.
  fs::path log_with_two_records(TestDevice& a) {
    // A round after each copy puts the two copies in separate records of a's own log.
    a.copy_text("first");
    round(a);
    a.copy_text("second");
    round(a);
    return log_file(folder_, *local_device_id(a.db.get()));
  }
  // The blob of `a`'s one entry.
  fs::path blob_of_only_entry(TestDevice& a) {
    // The blob's file name comes from the key and the entry's content_hash, so this expects a to
    // hold exactly one entry.
    return blob_file(folder_, key_->blob_name(a.query("SELECT content_hash FROM clipboard_history")[0][0]));
  }
};

// beta keeps at most two entries while alpha keeps all three, which shows that beta's trim is not
// sent to alpha as a delete.
TEST_F(SyncExchange, ATrimmedRowIsNotDeletedElsewhereNorBroughtBack) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  b.exec("UPDATE settings SET value = '2' WHERE key = 'history_limit'");
  a.copy_text("one");
  a.copy_text("two");
  a.copy_text("three");
  settle();
  EXPECT_EQ(a.history().size(), 3u);
  EXPECT_EQ(b.history().size(), 2u);
  // A later trim on the page (the page's own statement) stays local too.
  a.exec("UPDATE settings SET value = '1' WHERE key = 'history_limit'");
  // Trims to the newest unpinned entry, leaving alpha one row while beta keeps its two.
  a.exec(
      "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN (SELECT id FROM clipboard_history WHERE "
      "is_pinned = 0 ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT 1)");
  settle();
  settle();
  EXPECT_EQ(a.history().size(), 1u);
  EXPECT_EQ(b.history().size(), 2u);
  // A new copy of trimmed content is a new entry again.
  a.run_ahead(60'000);
  a.copy_text("one");
  settle();
  EXPECT_EQ(b.query("SELECT count(*) FROM clipboard_history WHERE content = 'one'"), (Rows{{"1"}}));
}

// created_at is given explicitly, and beta must show these times rather than when the rows reached
// it.
TEST_F(SyncExchange, AnEntryKeepsTheTimeItWasCopiedAt) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  // Copied long before (a history brought in when sync is set up).
  a.exec(
      "INSERT INTO clipboard_history (content, content_type, content_hash, created_at) VALUES "
      "('old', 'text', 'h-old', '2025-03-04 05:06:07'), ('older', 'text', 'h-older', '2024-12-31 23:59:59')");
  settle();
  EXPECT_EQ(b.query("SELECT content, created_at FROM clipboard_history ORDER BY created_at DESC"),
            (Rows{{"old", "2025-03-04 05:06:07"}, {"older", "2024-12-31 23:59:59"}}));
}

// alpha's round writes one record holding both changes. beta applies it as two operations and must
// queue nothing from it: it writes no record, its outbox is empty, and a second round writes
// nothing.
TEST_F(SyncExchange, AppliedRowsAreNotWrittenBack) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  a.copy_text("hello");
  a.exec("INSERT INTO snippets (title, content) VALUES ('t', 'c')");
  round(a);
  const ExchangeReport applied = round(b);
  ASSERT_EQ(applied.applied.size(), 1u);
  EXPECT_EQ(applied.applied[0].operations, 2u);
  EXPECT_EQ(applied.written, 0u);
  EXPECT_EQ(b.query("SELECT count(*) FROM sync_outbox"), (Rows{{"0"}}));
  EXPECT_EQ(round(b).written, 0u);
}

// An exchange under a key derived from another passphrase must fail with a message naming the
// passphrase. beta keeps its own row and its pending outbox row, and no log of beta's appears in
// the folder.
TEST_F(SyncExchange, AWrongKeyIsRefusedAndNothingIsMergedOrLost) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  a.copy_text("secret-ish");
  round(a);
  b.copy_text("mine");
  auto wrong = SyncKey::derive("wrong passphrase", cheap_kdf());
  ASSERT_TRUE(wrong);
  auto refused = exchange(b.db.get(), folder_, *wrong, "beta");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("passphrase"), std::string::npos) << refused.error();
  EXPECT_EQ(b.history(), (Rows{{"mine", "0"}}));
  EXPECT_EQ(b.query("SELECT count(*) FROM sync_outbox"), (Rows{{"1"}}));  // still waiting to be written
  EXPECT_FALSE(fs::exists(log_file(folder_, *local_device_id(b.db.get()))));
  // With the right key, nothing was lost.
  settle();
  EXPECT_EQ(a.history(), (Rows{{"mine", "0"}, {"secret-ish", "0"}}));
  EXPECT_EQ(b.history(), a.history());
}

// Damaging one byte of the first record leaves the second one readable. beta must apply only
// "second", and report one problem naming alpha and the damage; the same text is stored as
// last_error.
TEST_F(SyncExchange, ADamagedRecordIsSkippedAndNamedAndTheRestMerged) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  const fs::path log = log_with_two_records(a);
  {
    // Flip one byte inside the first record's ciphertext.
    std::fstream file(log, std::ios::in | std::ios::out | std::ios::binary);
    // An fstream keeps one file position for reading and writing, so offset 40 is sought before
    // the read and again before the write.
    file.seekp(40);
    char byte = 0;
    file.seekg(40);
    file.read(&byte, 1);
    byte = static_cast<char>(byte ^ 0x55);
    file.seekp(40);
    file.write(&byte, 1);
  }
  const ExchangeReport report = round(b);
  EXPECT_EQ(b.history(), (Rows{{"second", "0"}}));
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("alpha"), std::string::npos) << report.problems[0];
  EXPECT_NE(report.problems[0].find("damaged"), std::string::npos) << report.problems[0];
  auto last_error = db::local_value(b.db.get(), "last_error");
  // local_value answers an optional value inside a result, so both levels are checked before the
  // text is read.
  ASSERT_TRUE(last_error && *last_error);
  EXPECT_NE((*last_error)->find("alpha"), std::string::npos);
}

// Cutting the last 5 bytes tears the second record. beta applies the first, reports no problem,
// and reads the second once the whole log is back.
TEST_F(SyncExchange, ATornLastRecordIsReadAgainOnceWhole) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  const fs::path log = log_with_two_records(a);
  const auto whole = fs::file_size(log);
  const fs::path saved = root_ / "whole-log";
  fs::copy_file(log, saved);
  fs::resize_file(log, whole - 5);  // half copied by the folder's tool
  const ExchangeReport torn = round(b);
  EXPECT_TRUE(torn.problems.empty());
  EXPECT_EQ(b.history(), (Rows{{"first", "0"}}));
  fs::copy_file(saved, log, fs::copy_options::overwrite_existing);
  round(b);
  EXPECT_EQ(b.history(), (Rows{{"first", "0"}, {"second", "0"}}));
}

// The marker appears in a short copy, a 100,000-byte copy and a snippet, and no file in the folder
// may contain it or "hash-", in its bytes or its path. Only the large copy becomes a blob, so
// there is exactly one.
TEST_F(SyncExchange, LargeContentTravelsAsABlobAndTheFolderHoldsNoPlainText) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  const std::string marker = "MARKER-7f3a9c";
  const std::string large = marker + std::string(100'000, 'x');
  a.copy_text(marker + " in a short text");
  a.copy_text(large);
  a.exec("INSERT INTO snippets (title, content) VALUES ('" + marker + "', '" + marker + " body')");
  settle();
  EXPECT_EQ(b.query("SELECT count(*) FROM clipboard_history WHERE content = '" + large + "'"), (Rows{{"1"}}));
  EXPECT_EQ(b.snippets(), (Rows{{marker, marker + " body"}}));
  size_t blobs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().parent_path().filename() == "blobs") ++blobs;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.find(marker), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("hash-"), std::string::npos) << entry.path() << " names a content hash";
    EXPECT_EQ(entry.path().string().find("hash-"), std::string::npos);
  }
  EXPECT_EQ(blobs, 1u);
}

// The blob must stay while beta has not applied the delete. After beta's round, alpha's next round
// removes it. gamma, joining later, then meets an add whose blob is gone followed by its delete,
// and must end with no problem and only "after".
TEST_F(SyncExchange, ABlobIsRemovedOnceEveryDeviceAppliedItsDeleteAndALateDeviceIsNotHeldUp) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  const std::string large(100'000, 'L');
  a.copy_text(large);
  settle();
  const fs::path blob = blob_of_only_entry(a);
  ASSERT_TRUE(fs::exists(blob));
  a.exec("DELETE FROM clipboard_history");
  a.copy_text("after");
  round(a);
  round(a);
  EXPECT_TRUE(fs::exists(blob)) << "removed before beta applied the delete";
  round(b);
  round(a);
  EXPECT_FALSE(fs::exists(blob));
  // A device joining now reads the add whose blob is gone, then its delete.
  TestDevice& c = add_device("gamma");
  const ExchangeReport late = round(c);
  EXPECT_TRUE(late.problems.empty()) << late.problems.front();
  EXPECT_EQ(c.history(), (Rows{{"after", "0"}}));
  EXPECT_EQ(b.history(), (Rows{{"after", "0"}}));
}

// Moving the blob aside stands for a log that arrived before its blob. beta reports one problem
// saying it is waiting and applies nothing; once the blob is back, the next round applies the full
// 50,000 bytes.
TEST_F(SyncExchange, ABlobNotYetCopiedIsWaitedForNotSkipped) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  const std::string large(50'000, 'W');
  a.copy_text(large);
  round(a);
  const fs::path blob = blob_of_only_entry(a);
  const fs::path aside = root_ / "aside";
  fs::rename(blob, aside);  // the log arrived first
  const ExchangeReport waiting = round(b);
  ASSERT_EQ(waiting.problems.size(), 1u);
  EXPECT_NE(waiting.problems[0].find("waiting"), std::string::npos);
  EXPECT_TRUE(b.history().empty());
  fs::rename(aside, blob);
  round(b);
  EXPECT_EQ(b.query("SELECT length(content) FROM clipboard_history"), (Rows{{"50000"}}));
}

}  // namespace
}  // namespace orvane::sync::test
