/*
 * Tests EventBacklog, which holds payloads per event name until the page first listens for that
 * name and then lets them be sent directly. It also tests how an EventPayload joins its separately
 * kept text member into the JSON, and how utf8_slices cuts text. deliver_or_hold returns true when
 * the caller should send the payload now and false when the backlog kept it. listened hands over
 * what was held and marks the name as listened. hold re-queues a failed delivery, and
 * forget_listeners returns every name to holding.
 */
#include "shell/event_backlog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane::shell {
namespace {

// Wraps ready-made JSON text in a payload. The text is shared through a shared_ptr to a const
// string.
EventBacklog::Payload text(const std::string& json) { return {.json = std::make_shared<const std::string>(json)}; }

std::vector<std::string> texts(const std::vector<EventBacklog::Payload>& payloads) {
  std::vector<std::string> out;
  for (const auto& payload : payloads) out.push_back(*payload.json);
  return out;
}

TEST(EventBacklog, HoldsEventsUntilThePageFirstListens) {
  EventBacklog backlog;
  // false here means the payload was kept, not sent.
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", text("1")));
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", text("2")));
  EXPECT_FALSE(backlog.deliver_or_hold("native-mouse-left", text("{}")));
  // Only this name's payloads come back, in arrival order. The held native-mouse-left payload
  // stays behind.
  EXPECT_EQ(texts(backlog.listened("clipboard-changed")), (std::vector<std::string>{"1", "2"}));
  // Once the name is listened, true tells the caller to send "3" itself, so it is not kept.
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", text("3")));
  // Listening again (a view re-subscribing) finds nothing more held.
  EXPECT_TRUE(backlog.listened("clipboard-changed").empty());
  EXPECT_EQ(texts(backlog.listened("native-mouse-left")), (std::vector<std::string>{"{}"}));
}

TEST(EventBacklog, KeepsOnlyTheNewestWhileNobodyListens) {
  EventBacklog backlog;
  // Sends kLimit + 5 payloads with nobody listening. The oldest five are dropped, leaving "5"
  // through the text of kLimit + 4.
  for (size_t i = 0; i < EventBacklog::kLimit + 5; ++i) backlog.deliver_or_hold("e", text(std::to_string(i)));
  const auto held = backlog.listened("e");
  ASSERT_EQ(held.size(), EventBacklog::kLimit);
  EXPECT_EQ(*held.front().json, "5");
  EXPECT_EQ(*held.back().json, std::to_string(EventBacklog::kLimit + 4));
}

TEST(EventBacklog, HoldsAgainAfterThePageWentAwayWithItsListeners) {
  EventBacklog backlog;
  backlog.listened("clipboard-changed");
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", text("sent to the dying page")));
  // That delivery failed, and the page is gone.
  backlog.hold("clipboard-changed", text("sent to the dying page"));
  // After this, names count as unlistened again, so the next payload is kept instead of sent.
  backlog.forget_listeners();
  EXPECT_FALSE(backlog.deliver_or_hold("clipboard-changed", text("copied while reloading")));
  // The re-queued payload comes before the newer one, so the reloaded page sees them in their
  // original order.
  EXPECT_EQ(texts(backlog.listened("clipboard-changed")),
            (std::vector<std::string>{"sent to the dying page", "copied while reloading"}));
  EXPECT_TRUE(backlog.deliver_or_hold("clipboard-changed", text("after")));
}

// The page receives the member kept apart as if it had been in the text all
// along, escaped as any other string.
TEST(EventPayloadText, WritesTheMemberKeptApartIntoTheObject) {
  // Builds a payload whose text member is kept apart from the JSON under the name content, then
  // asks for the joined text.
  const auto whole = [](const char* json, const char* text) {
    return EventPayload{.json = std::make_shared<const std::string>(json),
                        .text_member = "content",
                        .text = std::make_shared<const std::string>(text)}
        .whole_json();
  };
  // Compared as parsed JSON because the member's position in the object may vary. The quotes and
  // the newline must come out escaped.
  EXPECT_EQ(nlohmann::json::parse(whole(R"({"content_type":"text","preview":null})", "a \"quoted\"\nline")),
            nlohmann::json::parse(R"({"content":"a \"quoted\"\nline","content_type":"text","preview":null})"));
  // An empty object gains the single member with no stray comma.
  EXPECT_EQ(whole("{}", "x"), R"({"content":"x"})");
  // Without a text member, whole_json returns the JSON text as it is.
  EXPECT_EQ((EventPayload{.json = std::make_shared<const std::string>("[1]")}.whole_json()), "[1]");
}

// Slices are sent as strings of their own: each must be whole characters,
// and together the whole text.
TEST(EventPayloadText, SlicesEndWhereCharactersEnd) {
  const std::string text = "ab\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89z";  // a b é 日 🎉 z
  // 4 is the smallest limit that still fits the 4-byte character. 5, 6 and 7 force cuts at
  // different character boundaries.
  for (size_t at_most : {4, 5, 6, 7, 100}) {
    const std::vector<std::string_view> slices = utf8_slices(text, at_most);
    std::string joined;
    for (std::string_view slice : slices) {
      EXPECT_LE(slice.size(), at_most);
      EXPECT_FALSE(slice.empty());
      // A byte of the form 10xxxxxx (masked with 0xC0 it equals 0x80) continues a character, so no
      // slice may start with one.
      EXPECT_NE(static_cast<unsigned char>(slice.front()) & 0xC0, 0x80) << at_most << ": starts inside a character";
      joined += slice;
    }
    EXPECT_EQ(joined, text) << at_most;
  }
  // Empty text gives no slices at all, not one empty slice.
  EXPECT_TRUE(utf8_slices("", 4).empty());
}

}  // namespace
}  // namespace orvane::shell
