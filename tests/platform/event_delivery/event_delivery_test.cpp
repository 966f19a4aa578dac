// The order and the slicing of events on their way to the page, with the
// page call replaced by a recorder the test answers by hand.
#include "platform/linux/event_delivery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvane::platform {
namespace {

// One page call as the recorder saw it: the script body, its named arguments copied into a map for
// lookup by name, and the completion the test fires by hand through Page::answer.
struct Recorded {
  std::string body;
  std::map<std::string, std::string> arguments;
  std::function<void(bool)> done;
};

struct Page {
  std::vector<Recorded> calls;
  std::vector<std::string> undelivered;

  // The first callback stands in for the page call and only records it, so nothing completes until
  // the test answers; the second collects the names of events that were reported as not delivered.
  EventDelivery delivery{
      [this](PageCall call, std::function<void(bool)> done) {
        Recorded recorded{call.body, {}, std::move(done)};
        for (auto& [name, value] : call.arguments) recorded.arguments[name] = std::move(value);
        calls.push_back(std::move(recorded));
      },
      [this](const std::string& event, const shell::EventPayload&) { undelivered.push_back(event); }};

  // Answers call `index` (the answer may make the next call at once).
  void answer(size_t index, bool delivered) {
    // The completion is moved out before it runs because running it can send the next call, and
    // that push_back may reallocate `calls` under a reference into it.
    auto done = std::move(calls.at(index).done);
    done(delivered);
  }
};

// JSON only, with an empty member name and no text, so the event goes whole in one call.
shell::EventPayload small(const std::string& json) { return {std::make_shared<const std::string>(json), "", nullptr}; }

// The "content" member's text travels apart from the JSON fields; this is the part that sending
// may slice.
shell::EventPayload with_text(std::string text) {
  return {std::make_shared<const std::string>(R"({"content_type":"text"})"), "content",
          std::make_shared<const std::string>(std::move(text))};
}

TEST(EventDelivery, SmallEventsGoWholeAndInOrder) {
  Page page;
  page.delivery.send("first", small(R"({"n":1})"));
  page.delivery.send("second", small(R"({"n":2})"));
  ASSERT_EQ(page.calls.size(), 2u);
  EXPECT_EQ(page.calls[0].body, "window.__orvaneEmit(event, payload);");
  EXPECT_EQ(page.calls[0].arguments["event"], "first");
  EXPECT_EQ(page.calls[0].arguments["payload"], R"({"n":1})");
  EXPECT_EQ(page.calls[1].arguments["event"], "second");
  page.answer(0, true);
  page.answer(1, true);
  EXPECT_TRUE(page.undelivered.empty());
}

TEST(EventDelivery, ALargeTextGoesInSlicesOneAtATimeAndLaterEventsWait) {
  Page page;
  // Two full slices plus ten bytes makes three slices: full, full, 10. The 'b' is the first byte
  // of the second slice, so slices joined out of order or overlapping would not equal the text.
  std::string text(kEventSliceBytes * 2 + 10, 'a');
  text[kEventSliceBytes] = 'b';
  page.delivery.send("clipboard-changed", with_text(text));
  page.delivery.send("after", small("{}"));
  ASSERT_EQ(page.calls.size(), 1u) << "a slice went before the one before it arrived";
  EXPECT_EQ(page.calls[0].body, "window.__orvaneTextSlice(id, slice);");

  std::string joined = page.calls[0].arguments["slice"];
  page.answer(0, true);
  ASSERT_EQ(page.calls.size(), 2u);
  joined += page.calls[1].arguments["slice"];
  page.answer(1, true);
  ASSERT_EQ(page.calls.size(), 3u);
  const Recorded& last = page.calls[2];
  // The last slice travels with the event itself: its fields JSON, the member name, the id shared
  // by all slices and the slice count.
  EXPECT_EQ(last.body, "window.__orvaneEmitSliced(event, fields, member, id, slices, slice);");
  EXPECT_EQ(last.arguments.at("event"), "clipboard-changed");
  EXPECT_EQ(last.arguments.at("fields"), R"({"content_type":"text"})");
  EXPECT_EQ(last.arguments.at("member"), "content");
  EXPECT_EQ(last.arguments.at("slices"), "3");
  EXPECT_EQ(last.arguments.at("id"), page.calls[0].arguments["id"]);
  joined += last.arguments.at("slice");
  EXPECT_TRUE(joined == text) << "the slices do not join to the text";

  page.answer(2, true);
  // Only after the last slice is answered does "after" go out.
  ASSERT_EQ(page.calls.size(), 4u) << "the waiting event never went";
  EXPECT_EQ(page.calls[3].arguments["event"], "after");
}

TEST(EventDelivery, WhatDoesNotArriveIsToldAndTheRestGoesOn) {
  Page page;
  page.delivery.send("whole", small("{}"));
  page.answer(0, false);
  // One byte over a slice, so this text needs two slices.
  page.delivery.send("sliced", with_text(std::string(kEventSliceBytes + 1, 'x')));
  page.delivery.send("next", small("{}"));
  // The failed "whole" call and the first slice of "sliced"; "next" waits behind the sliced event.
  ASSERT_EQ(page.calls.size(), 2u);
  page.answer(1, false);  // the first slice fails: the rest is not sent
  ASSERT_EQ(page.calls.size(), 3u);
  EXPECT_EQ(page.calls[2].arguments["event"], "next");
  // Both failed events are reported once each, while "next" went out regardless.
  EXPECT_EQ(page.undelivered, (std::vector<std::string>{"whole", "sliced"}));
}

}  // namespace
}  // namespace orvane::platform
