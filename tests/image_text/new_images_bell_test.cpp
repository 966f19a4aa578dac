// The bell the idle image-text reader sleeps on. A lost ring would leave a
// new screenshot unread for the reader's long fallback wait, so each case
// waits far longer than the test's time limit: a ring that does not arrive
// shows as a hung test rather than as a slow pass.
#include "image_text/new_images_bell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace orvane::image_text {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(NewImagesBellTest, ARingBeforeTheWaitIsKeptForIt) {
  NewImagesBell bell;
  bell.ring();
  EXPECT_TRUE(bell.wait(hours(1)));
}

TEST(NewImagesBellTest, AWaitTakesTheRingSoTheNextOneSleeps) {
  NewImagesBell bell;
  bell.ring();
  bell.ring();  // two rings before a wait are one look
  ASSERT_TRUE(bell.wait(hours(1)));
  EXPECT_FALSE(bell.wait(milliseconds(20)));
}

TEST(NewImagesBellTest, ARingFromAnotherThreadWakesTheWaiter) {
  NewImagesBell bell;
  NewImagesBell waiting;
  std::jthread ringer([&] {
    // Rings once the waiter is (about to be) asleep; either order must wake it.
    waiting.wait(milliseconds(50));
    bell.ring();
  });
  EXPECT_TRUE(bell.wait(hours(1)));
}

}  // namespace
}  // namespace orvane::image_text
