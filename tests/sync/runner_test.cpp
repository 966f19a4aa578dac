// The running application's rounds (SyncRunner) on real files: a round runs
// when there is something to do and says what it applied; with nothing new
// it writes nothing, so its own writes cannot wake it into a loop.
#include "sync/sync_runner.h"

#include <gtest/gtest.h>

#include "sync/key_store.h"
#include "sync_fixture.h"

namespace orvane::sync::test {
namespace {

class Runner : public SyncDevices {
 protected:
  // The key where the runner looks for it (a file in the device's directory).
  void keep_key(TestDevice& device) {
    ASSERT_TRUE(file_key_store(device.dir)->save(folder_.string(), key_->to_hex()));
    ASSERT_TRUE(db::set_local_value(device.db.get(), "key_store", "file"));
    ASSERT_TRUE(settings::write_setting(device.db.get(), "sync_device_name", device.name));
  }
  static int64_t data_version(TestDevice& device) { return std::stoll(device.query("PRAGMA data_version")[0][0]); }
};

TEST_F(Runner, RunsWhenThereIsWorkAndWritesNothingWhenThereIsNone) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  keep_key(a);
  keep_key(b);
  SyncRunner runner_a(a.dir, {});
  SyncRunner runner_b(b.dir, {});
  a.copy_text("one");
  a.copy_text("two");
  RunOutcome wrote = runner_a.run();
  EXPECT_FALSE(wrote.error) << *wrote.error;
  EXPECT_EQ(wrote.log_lines, (std::vector<std::string>{"sync: wrote 2 operations"}));

  RunOutcome applied = runner_b.run();
  EXPECT_EQ(applied.log_lines, (std::vector<std::string>{"sync: applied 2 operations from alpha"}));
  EXPECT_TRUE(applied.rows_changed);
  EXPECT_EQ(applied.folder, folder_);

  // Woken by its own writes: nothing to do, and nothing written.
  for (auto* device : {&a, &b}) {
    SyncRunner& runner = device == &a ? runner_a : runner_b;
    runner.run();  // the round after a round may still write its device file
    const int64_t before = data_version(*device);
    const RunOutcome idle = runner.run();
    EXPECT_TRUE(idle.log_lines.empty()) << device->name << ": " << idle.log_lines.front();
    EXPECT_FALSE(idle.rows_changed);
    EXPECT_EQ(data_version(*device), before) << device->name << " wrote to its database with nothing to do";
  }
}

// Another device's record arrives while a round is reading (Syncthing puts
// it in place then): the nudge its arrival sends must find it still to do.
TEST_F(Runner, ALogThatGrowsDuringARoundIsReadOnTheNextNudge) {
  TestDevice& a = add_device("alpha");
  TestDevice& b = add_device("beta");
  keep_key(a);
  keep_key(b);
  SyncRunner runner_a(a.dir, {});
  a.copy_text("before");
  ASSERT_FALSE(runner_a.run().error);
  bool arrived = false;
  SyncRunner runner_b(b.dir, {},
                      [&](sqlite3* db, const std::filesystem::path& config_dir, const KeyringOpener& keyring) {
                        auto round = sync_once(db, config_dir, keyring);
                        if (!arrived) {
                          arrived = true;
                          a.copy_text("during");
                          EXPECT_EQ(runner_a.run().log_lines, (std::vector<std::string>{"sync: wrote 1 operations"}));
                        }
                        return round;
                      });
  EXPECT_EQ(runner_b.run().log_lines, (std::vector<std::string>{"sync: applied 1 operations from alpha"}));
  const RunOutcome nudged = runner_b.run();
  EXPECT_EQ(nudged.log_lines, (std::vector<std::string>{"sync: applied 1 operations from alpha"}));
  EXPECT_EQ(b.history(), a.history());
}

TEST_F(Runner, SaysWhyARoundFailsAndTriesAgain) {
  TestDevice& a = add_device("alpha");
  SyncRunner runner(a.dir, {});
  const RunOutcome no_key = runner.run();  // set up elsewhere: this device has no key
  ASSERT_TRUE(no_key.error);
  EXPECT_NE(no_key.error->find("passphrase"), std::string::npos) << *no_key.error;
  keep_key(a);
  a.copy_text("now");
  const RunOutcome retried = runner.run();
  EXPECT_FALSE(retried.error) << *retried.error;
  EXPECT_EQ(retried.log_lines, (std::vector<std::string>{"sync: wrote 1 operations"}));
}

TEST_F(Runner, DoesNothingWhileSyncIsOff) {
  TestDevice& a = add_device("alpha");
  a.exec("UPDATE settings SET value = '' WHERE key = 'sync_folder'");
  SyncRunner runner(a.dir, {});
  const RunOutcome off = runner.run();
  EXPECT_FALSE(off.folder);
  EXPECT_FALSE(off.error);
  EXPECT_TRUE(off.log_lines.empty());
}

}  // namespace
}  // namespace orvane::sync::test
