// The merge as a property: three devices make random changes from what they
// see, exchange them in random orders and only in part while they work, and
// once everything has arrived everywhere all three show the same history and
// snippets. The same run with operations applied in arrival order must
// diverge for some seeds, or this test could not catch an order-dependent
// merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "sync/merge_rules.h"

namespace orvane::sync {
namespace {

// Applies each operation as it arrives, later arrivals overwriting earlier
// ones: what a merge without stamps does.
struct ArrivalOrderState {
  std::map<std::string, MergeState::EntryView> entries;
  std::map<std::string, SnippetPayload> snippets;

  void apply(const Operation& op) {
    switch (op.kind) {
      case OpKind::AddEntry: {
        const bool pinned = entries.contains(op.key) && entries[op.key].pinned;
        entries[op.key] = {pinned, *op.entry, op.stamp.wall_ms};
        break;
      }
      case OpKind::DeleteEntry: entries.erase(op.key); break;
      case OpKind::Pin:
      case OpKind::Unpin:
        if (entries.contains(op.key)) entries[op.key].pinned = op.kind == OpKind::Pin;
        break;
      case OpKind::PutSnippet: snippets[op.key] = *op.snippet; break;
      case OpKind::DeleteSnippet: snippets.erase(op.key); break;
    }
  }
  std::map<std::string, MergeState::EntryView> entry_view() const { return entries; }
  std::map<std::string, SnippetPayload> snippet_view() const { return snippets; }
};

template <class State>
struct Device {
  std::string id;
  HybridClock clock;
  State state;
  int64_t skew_ms = 0;
  std::vector<Operation> made;          // everything this device wrote, in order
  std::map<std::string, size_t> heard;  // how many of each other device's ops arrived
  std::vector<Operation> inbox;         // arrived, not yet applied (random order)
};

template <class State>
Operation make_op(Device<State>& device, std::mt19937& random, uint64_t now) {
  const auto view = device.state.entry_view();
  const auto snippets = device.state.snippet_view();
  Operation op;
  op.stamp = device.clock.tick(now + device.skew_ms, device.id);
  const int choice = static_cast<int>(random() % 10);
  auto some_entry = [&]() -> std::string {
    auto it = view.begin();
    std::advance(it, static_cast<long>(random() % view.size()));
    return it->first;
  };
  if (choice < 4 || view.empty()) {
    op.kind = OpKind::AddEntry;
    op.key = "h" + std::to_string(random() % 12);
    op.entry = EntryPayload{.content_type = "text", .preview = op.key, .content = "text of " + op.key};
  } else if (choice < 6) {
    op.kind = random() % 2 ? OpKind::Pin : OpKind::Unpin;
    op.key = some_entry();
  } else if (choice < 7) {
    op.kind = OpKind::DeleteEntry;
    op.key = some_entry();
  } else if (choice < 9 || snippets.empty()) {
    op.kind = OpKind::PutSnippet;
    op.key = "s" + std::to_string(random() % 4);
    op.snippet = SnippetPayload{.title = "t", .content = device.id + std::to_string(random() % 100)};
  } else {
    op.kind = OpKind::DeleteSnippet;
    op.key = snippets.begin()->first;
  }
  device.state.apply(op);
  device.made.push_back(op);
  return op;
}

// Moves up to `count` of `from`'s not yet heard operations into `to`'s
// inbox; each device's log is read in order, but how far is random.
template <class State>
void deliver_some(Device<State>& from, Device<State>& to, std::mt19937& random, bool all) {
  size_t& heard = to.heard[from.id];
  const size_t waiting = from.made.size() - heard;
  const size_t count = all ? waiting : random() % (waiting + 1);
  for (size_t i = 0; i < count; ++i) to.inbox.push_back(from.made[heard + i]);
  heard += count;
}

// Applies the inbox in a random order (one device may read B's log before
// A's, or an old log long after).
template <class State>
void apply_inbox(Device<State>& device, std::mt19937& random, uint64_t now) {
  std::shuffle(device.inbox.begin(), device.inbox.end(), random);
  for (const Operation& op : device.inbox) {
    device.clock.observe(op.stamp, now + device.skew_ms);
    device.state.apply(op);
  }
  device.inbox.clear();
}

template <class State>
bool converges(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Device<State>> devices(3);
  const char* ids[] = {"aaaa", "bbbb", "cccc"};
  for (size_t i = 0; i < devices.size(); ++i) {
    devices[i].id = ids[i];
    devices[i].skew_ms = static_cast<int64_t>(random() % 2000) - 1000;  // clocks disagree by up to a second
  }
  uint64_t now = 1'700'000'000'000;
  for (int step = 0; step < 120; ++step) {
    now += random() % 50;
    auto& device = devices[random() % devices.size()];
    if (random() % 3 == 0) {
      for (auto& other : devices) {
        if (other.id != device.id) deliver_some(other, device, random, false);
      }
      apply_inbox(device, random, now);
    } else {
      make_op(device, random, now);
    }
  }
  for (auto& to : devices) {
    for (auto& from : devices) {
      if (from.id != to.id) deliver_some(from, to, random, true);
    }
    apply_inbox(to, random, now);
  }
  for (const auto& device : devices) {
    if (device.state.entry_view() != devices[0].state.entry_view()) return false;
    if (device.state.snippet_view() != devices[0].state.snippet_view()) return false;
  }
  return true;
}

class MergeConverges : public ::testing::TestWithParam<unsigned> {};

TEST_P(MergeConverges, WhateverTheOrderOfDelivery) { EXPECT_TRUE(converges<MergeState>(GetParam())); }

std::vector<unsigned> seeds() {
  std::vector<unsigned> table;
  for (unsigned seed = 1; seed <= 200; ++seed) table.push_back(seed * 7919u);
  return table;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergeConverges, ::testing::ValuesIn(seeds()));

// The property has teeth: applying in arrival order diverges on some seeds.
TEST(MergeProperty, CatchesAnArrivalOrderMerge) {
  int diverged = 0;
  for (unsigned seed : seeds()) diverged += converges<ArrivalOrderState>(seed) ? 0 : 1;
  EXPECT_GT(diverged, 0);
}

}  // namespace
}  // namespace orvane::sync
