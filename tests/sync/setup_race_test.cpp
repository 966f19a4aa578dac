// Two devices setting up one empty folder at about the same time, on real
// files: in two processes on one machine (they must end with one salt), and
// on two machines before Syncthing met them (two headers, one kept as a
// conflict copy: every device keeps the same one, the other device is told
// to set up again, and no entry is lost).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sync/key_store.h"
#include "sync/sync_setup.h"
#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

constexpr const char* kPassphrase = "correct horse battery";

const KeyringOpener kNoKeyring = [] { return std::unique_ptr<KeyStore>(); };

class SetupRace : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_SYNC_KEY_STORE", "file", 1);
    root_ = make_temp_dir("setup-race");
    folder_ = root_ / "folder";
  }
  void TearDown() override { fs::remove_all(root_); }

  // A device with its own database and one entry of its own.
  TestDevice device(const std::string& name) {
    TestDevice made;
    made.name = name;
    made.dir = root_ / name;
    fs::create_directories(made.dir);
    auto db = schema::open_writable_history(made.dir / "orvane.db");
    EXPECT_TRUE(db) << db.error();
    if (db) made.db = std::move(*db);
    made.copy_text("copied on " + name);
    return made;
  }
  Result<SetupDone> set_up(TestDevice& device) {
    return set_up_sync(device.db.get(), device.dir, SetupRequest{folder_, kPassphrase, device.name}, kNoKeyring);
  }
  Result<std::optional<ExchangeReport>> round(TestDevice& device) {
    return sync_once(device.db.get(), device.dir, kNoKeyring);
  }
  static std::string last_error(TestDevice& device) {
    auto status = sync_status(device.db.get());
    EXPECT_TRUE(status) << status.error();
    return status && !(*status)["last_error"].is_null() ? (*status)["last_error"].get<std::string>() : "";
  }
  static std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  fs::path folder_;
};

const Rows kBothEntries = {{"copied on one", "0"}, {"copied on two", "0"}};

TEST_F(SetupRace, TwoProcessesSettingUpOneEmptyFolderAgreeOnOneKey) {
  // Each process opens its own database after the fork, and both start at
  // once: the parent closes the pipe they wait on.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::array<pid_t, 2> children{};
  const std::array<std::string, 2> names{"one", "two"};
  for (size_t i = 0; i < children.size(); ++i) {
    children[i] = ::fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      ::close(start[1]);
      TestDevice child = device(names[i]);
      char byte;
      (void)::read(start[0], &byte, 1);
      auto done = set_up(child);
      if (!done) {
        std::ofstream(root_ / (names[i] + ".error")) << done.error();
        ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << names[i] << "'s set-up failed: " << read_text(root_ / (names[i] + ".error"));
  }

  // One salt, so one key: each device reads the other's entry.
  auto one_key = read_text(root_ / "one" / kKeyFileName);
  auto two_key = read_text(root_ / "two" / kKeyFileName);
  ASSERT_FALSE(one_key.empty());
  EXPECT_EQ(one_key, two_key);
  auto one = device("one");
  auto two = device("two");
  for (int pass = 0; pass < 2; ++pass) {
    for (TestDevice* each : {&one, &two}) {
      auto done = round(*each);
      ASSERT_TRUE(done) << each->name << ": " << done.error();
    }
  }
  EXPECT_EQ(one.history(), kBothEntries);
  EXPECT_EQ(two.history(), kBothEntries);
  // No stray temporary files are left for Syncthing to copy.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".orvane-tmp")) << entry.path();
  }
}

// Where Syncthing put the kept header, when two machines each set up the
// folder alone and then met: one file becomes a conflict copy.
enum class KeptIn { MainFile, ConflictCopy };

class SetUpBeforeMeeting : public SetupRace, public ::testing::WithParamInterface<KeptIn> {};

TEST_P(SetUpBeforeMeeting, EveryDeviceKeepsOneSetUpAndTheOtherJoinsItWithNothingLost) {
  // Each device sets the folder up alone, as on its own machine.
  auto one = device("one");
  ASSERT_TRUE(set_up(one));
  const fs::path one_alone = root_ / "folder-one-alone";
  fs::rename(folder_, one_alone);
  auto two = device("two");
  ASSERT_TRUE(set_up(two));
  one.copy_text("copied on one later");

  // Syncthing meets them: both logs in one folder, one header kept under
  // the name, the other beside it as a conflict copy.
  fs::copy(one_alone / "ops", folder_ / "ops", fs::copy_options::recursive);
  const auto one_header = read_folder_header(one_alone);
  const auto two_header = read_folder_header(folder_);
  ASSERT_TRUE(one_header && *one_header && two_header && *two_header);
  const bool one_is_kept = (*one_header)->kdf.salt < (*two_header)->kdf.salt;
  TestDevice& kept = one_is_kept ? one : two;
  TestDevice& lost = one_is_kept ? two : one;
  const fs::path kept_file = (one_is_kept ? one_alone : folder_) / kFolderFileName;
  const fs::path lost_file = (one_is_kept ? folder_ : one_alone) / kFolderFileName;
  const std::string kept_text = read_text(kept_file);
  const std::string lost_text = read_text(lost_file);
  const fs::path conflict_copy = folder_ / "orvane-sync.sync-conflict-20261213-101500-7KQ3ZXA.json";
  const bool kept_in_main = GetParam() == KeptIn::MainFile;
  std::ofstream(folder_ / kFolderFileName, std::ios::trunc) << (kept_in_main ? kept_text : lost_text);
  std::ofstream(conflict_copy) << (kept_in_main ? lost_text : kept_text);

  // The kept device goes on; the other is told why it stops, and writes
  // nothing meanwhile.
  auto kept_round = round(kept);
  ASSERT_TRUE(kept_round) << kept_round.error();
  auto lost_id = db::local_value(lost.db.get(), "device_id");
  ASSERT_TRUE(lost_id && *lost_id);
  const auto lost_log_size = fs::file_size(log_file(folder_, **lost_id));
  auto lost_round = round(lost);
  ASSERT_FALSE(lost_round);
  EXPECT_EQ(lost_round.error(), kSetUpTwiceRefusal);
  EXPECT_EQ(last_error(lost), kSetUpTwiceRefusal);
  EXPECT_EQ(fs::file_size(log_file(folder_, **lost_id)), lost_log_size);

  // Set up again with the passphrase, it joins the kept one; after a round
  // each, both devices have every entry.
  auto again = set_up(lost);
  ASSERT_TRUE(again) << again.error();
  for (int pass = 0; pass < 2; ++pass) {
    for (TestDevice* each : {&kept, &lost}) {
      auto done = round(*each);
      ASSERT_TRUE(done) << each->name << ": " << done.error();
    }
  }
  const Rows all = {{"copied on one", "0"}, {"copied on one later", "0"}, {"copied on two", "0"}};
  EXPECT_EQ(one.history(), all);
  EXPECT_EQ(two.history(), all);
  EXPECT_EQ(last_error(lost), "");
  EXPECT_EQ(last_error(kept), "");
  // What the lost set-up wrote under its key is gone: one log a device,
  // and the kept device lists the other once, under its new id, with no
  // problem left from the records it could not open.
  EXPECT_EQ(devices_in(folder_).size(), 2u);
  auto listed = sync_status(kept.db.get());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ((*listed)["devices"].size(), 1u) << listed->dump();
  EXPECT_EQ((*listed)["devices"][0]["name"], lost.name);
  EXPECT_TRUE((*listed)["devices"][0]["problem"].is_null()) << listed->dump();
}

INSTANTIATE_TEST_SUITE_P(Sync, SetUpBeforeMeeting, ::testing::Values(KeptIn::MainFile, KeptIn::ConflictCopy),
                         [](const auto& info) {
                           return info.param == KeptIn::MainFile ? "KeptInTheMainFile" : "KeptInTheConflictCopy";
                         });

TEST_F(SetupRace, ADamagedConflictCopyIsNoSetUp) {
  auto one = device("one");
  ASSERT_TRUE(set_up(one));
  std::ofstream(folder_ / "orvane-sync.sync-conflict-20261213-101500-7KQ3ZXA.json") << "{\"format\": 1, \"sa";
  one.copy_text("copied after the damage");
  auto done = round(one);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(last_error(one), "");
}

}  // namespace
}  // namespace orvane::sync::test
