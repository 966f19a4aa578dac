// "Never keep copies from": which names match an owner, the stored list,
// and a poll that asks an ignored owner for nothing at all.
#include "clipboard/ignored_apps.h"

#include <gtest/gtest.h>

#include "clipboard/capture_flags.h"
#include "clipboard/poller.h"
#include "fake_clipboard.h"

namespace orvane::clipboard {
namespace {

using test_support::FakeClipboard;
using test_support::payloads;

TEST(IgnoredAppsTest, AnOwnerMatchesByItsNameOrAnyAliasLetterCaseAside) {
  const OwnerApp keepass{"KeePassXC", {"keepassxc", "keepassxc-bin"}};
  const struct {
    std::vector<std::string> listed;
    bool matches;
  } cases[] = {
      {{"KeePassXC"}, true},
      {{"keepassxc"}, true},
      {{"KEEPASSXC-BIN"}, true},
      {{"  KeePassXC  "}, true},
      {{"Gedit", "keepassxc"}, true},
      {{"KeePass"}, false},
      {{"KeePassXC2"}, false},
      {{""}, false},
      {{"   "}, false},
      {{}, false},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(is_listed(keepass, one.listed), one.matches) << (one.listed.empty() ? "(none)" : one.listed[0]);
  }
}

TEST(IgnoredAppsTest, TheStoredListIsAJsonArrayOfNames) {
  EXPECT_EQ(parse_ignored_apps("[]").value(), std::vector<std::string>{});
  const std::vector<std::string> names{"KeePassXC", "Terminal \"one\"", "Éditeur"};
  EXPECT_EQ(parse_ignored_apps(ignored_apps_text(names)).value(), names);
  for (const char* broken : {"", "KeePassXC", "{\"a\":1}", "[1]", "[\"a\", null]", "[\"a\""}) {
    EXPECT_FALSE(parse_ignored_apps(broken)) << broken;
  }
}

class IgnoredOwnerPoll : public ::testing::Test {
 protected:
  FakeClipboard clipboard;
  std::shared_ptr<CaptureFlags> flags = std::make_shared<CaptureFlags>();
  ClipboardPoller poller{flags};
};

TEST_F(IgnoredOwnerPoll, AListedOwnerIsAskedForNothingAndItsCopyIsNeverAnnounced) {
  flags->ignored_apps.replace({"keepassxc"});
  clipboard.owned_by(OwnerApp{"KeePassXC", {"keepassxc"}});
  clipboard.offer("hunter2", test_support::solid_image(2, 2, {1, 2, 3, 4}));
  EXPECT_TRUE(poller.poll(clipboard).empty());
  EXPECT_EQ(clipboard.text_reads(), 0);
  EXPECT_EQ(clipboard.image_reads(), 0);
  EXPECT_EQ(clipboard.secret_reads(), 0);
  EXPECT_EQ(poller.take_decision(), "clipboard change 2: skipped: copied from an ignored application");
  // Nothing of it is kept for when its owner quits.
  EXPECT_FALSE(clipboard.kept().has_value());
  // Polled again at the same change: still nothing asked.
  EXPECT_TRUE(poller.poll(clipboard).empty());
  EXPECT_EQ(clipboard.text_reads(), 0);
}

TEST_F(IgnoredOwnerPoll, AnotherOwnersCopyCarriesItsNameAndAnUnknownOwnerNone) {
  flags->ignored_apps.replace({"keepassxc"});
  clipboard.owned_by(OwnerApp{"Gedit", {"gedit"}});
  clipboard.offer("from the editor");
  auto announced = payloads(poller.poll(clipboard));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["source_app"], "Gedit");
  clipboard.owned_by(std::nullopt);
  clipboard.offer("from somewhere");
  announced = payloads(poller.poll(clipboard));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_FALSE(announced[0].contains("source_app"));
}

TEST_F(IgnoredOwnerPoll, TheSameTextFromAnIgnoredOwnerThenFromAnotherIsCapturedOnce) {
  flags->ignored_apps.replace({"KeePassXC"});
  clipboard.owned_by(OwnerApp{"KeePassXC", {}});
  clipboard.offer("shared");
  EXPECT_TRUE(poller.poll(clipboard).empty());
  // Unlisted again: the next copy is read as any other.
  flags->ignored_apps.replace({});
  clipboard.offer("shared");
  EXPECT_EQ(payloads(poller.poll(clipboard)).size(), 1u);
}

}  // namespace
}  // namespace orvane::clipboard
