// The selection rule: a selection that grows or shrinks the one announced
// just before replaces its entry; anything else is an entry of its own.
#include "clipboard/selection_capture.h"

#include <gtest/gtest.h>

#include "base/sha256.h"

namespace orvane::clipboard {
namespace {

TEST(SelectionRuleTest, GrowingOrShrinkingAtEitherEndCountsAndNothingElseDoes) {
  const struct {
    const char* previous;
    const char* next;
    bool replaces;
  } cases[] = {
      {"The quick", "The quick brown", true},   // dragged forward
      {"brown fox", "quick brown fox", true},   // dragged backward
      {"The quick brown", "The quick", true},   // shrunk back towards the anchor
      {"quick brown fox", "brown fox", true},   // shrunk from the start
      {"The", "The\n", true},                   // the line end joins in
      {"quick", "The quick brown", false},      // grew at both ends: a new selection
      {"The quick", "the quick brown", false},  // letter case matters
      {"The quick", "The quick", false},        // the same: nothing new
      {"", "The", false},
      {"The", "", false},
      {"cat", "dog", false},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(grows_or_shrinks(one.previous, one.next), one.replaces) << one.previous << " -> " << one.next;
  }
}

TEST(SelectionCaptureTest, EachStepOfADragNamesTheOneBeforeAndTheSameTextIsNotAnnouncedAgain) {
  SelectionCapture selection;
  auto now = SelectionCapture::Clock::now();
  auto first = selection.take("A", now);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->replaces_an_entry());
  EXPECT_EQ(first->payload()["selection"], "primary");
  std::string text = "A";
  for (int step = 0; step < 50; ++step) {
    const std::string before = text;
    text += " b";
    now += std::chrono::milliseconds(50);
    auto next = selection.take(text, now);
    ASSERT_TRUE(next) << step;
    EXPECT_EQ(next->payload()["replaces"], base::sha256_hex(before)) << step;
  }
  EXPECT_FALSE(selection.take(text, now));
}

TEST(SelectionCaptureTest, AnUnrelatedOrALateSelectionIsAnEntryOfItsOwn) {
  SelectionCapture selection;
  auto now = SelectionCapture::Clock::now();
  ASSERT_TRUE(selection.take("apple", now));
  auto unrelated = selection.take("pear", now + std::chrono::seconds(1));
  ASSERT_TRUE(unrelated);
  EXPECT_FALSE(unrelated->replaces_an_entry());
  auto late = selection.take("pear tree", now + std::chrono::seconds(1) + kSelectionJoinWindow);
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->replaces_an_entry());
  // Text with NUL characters is refused, as on the clipboard.
  EXPECT_FALSE(selection.take(std::string("a\0b", 3), now));
}

}  // namespace
}  // namespace orvane::clipboard
