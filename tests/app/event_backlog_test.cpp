#include "shell/event_backlog.h"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(EventBacklog, HoldsEventsUntilThePageFirstListens) {
  EventBacklog backlog;
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", "1"));
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", "2"));
  EXPECT_FALSE(backlog.deliver_or_hold("native-mouse-left", "{}"));
  EXPECT_EQ(backlog.listened("clipboard-changed"), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", "3"));
  // Listening again (a view re-subscribing) finds nothing more held.
  EXPECT_TRUE(backlog.listened("clipboard-changed").empty());
  EXPECT_EQ(backlog.listened("native-mouse-left"), (std::vector<std::string>{"{}"}));
}

TEST(EventBacklog, KeepsOnlyTheNewestWhileNobodyListens) {
  EventBacklog backlog;
  for (size_t i = 0; i < EventBacklog::kLimit + 5; ++i) backlog.deliver_or_hold("e", std::to_string(i));
  const auto held = backlog.listened("e");
  ASSERT_EQ(held.size(), EventBacklog::kLimit);
  EXPECT_EQ(held.front(), "5");
  EXPECT_EQ(held.back(), std::to_string(EventBacklog::kLimit + 4));
}

TEST(EventBacklog, HoldsAgainAfterThePageWentAwayWithItsListeners) {
  EventBacklog backlog;
  backlog.listened("clipboard-changed");
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", "sent to the dying page"));
  // That delivery failed, and the page is gone.
  backlog.hold("clipboard-changed", "sent to the dying page");
  backlog.forget_listeners();
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", "copied while reloading"));
  EXPECT_EQ(backlog.listened("clipboard-changed"),
            (std::vector<std::string>{"sent to the dying page", "copied while reloading"}));
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", "after"));
}

}  // namespace
}  // namespace orvane::shell
