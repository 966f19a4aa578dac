// A capture the core announced is bound by its hash: the page need not send
// the content back. Held until a statement that bound it succeeds.
#include <gtest/gtest.h>

#include "sql/held_captures.h"
#include "support/sql_test_support.h"

namespace orvane::sql::test_support {
namespace {

using nlohmann::json;
constexpr const char* kUrl = "sqlite:test.db";

class HeldCapturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    call_ok(bridge, "load", {{"db", kUrl}});
    // The CHECK lets a test make an insert fail on demand by passing an n of 10 or more.
    call_ok(bridge, "execute", {{"db", kUrl}, {"query", "CREATE TABLE t (v TEXT NOT NULL, n INTEGER CHECK (n < 10))"}});
  }
  // Binds value as $1, so a {"held_capture": hash} object stands for the held bytes.
  Result<json> insert(const json& value, int n) {
    return bridge.handle("execute",
                         {{"db", kUrl}, {"query", "INSERT INTO t (v, n) VALUES ($1, $2)"}, {"values", {value, n}}});
  }
  TempDir dir;
  std::shared_ptr<HeldCaptures> held = std::make_shared<HeldCaptures>();
  // Shares held with the test, which holds and looks up captures directly; no migrations are
  // given. dir is declared first because the bridge uses its path.
  Bridge bridge{dir.path(), {}, held};
};

TEST_F(HeldCapturesTest, BindsTheHeldBytesExactlyAndForgetsThemOnceStored) {
  // The length of 15 keeps the NUL at index 9, where a C string would end; after it come four
  // non-ASCII bytes and 1 MiB of x.
  const std::string content = std::string("line one\n\0 and ", 15) + "\xF0\x9F\x93\x8B" + std::string(1 << 20, 'x');
  held->hold("h1", std::make_shared<const std::string>(content));
  // A failing statement keeps it held, for the retry.
  EXPECT_FALSE(insert(json{{"held_capture", "h1"}}, 99));
  ASSERT_TRUE(insert(json{{"held_capture", "h1"}}, 1));
  const auto rows = call_ok(bridge, "select", {{"db", kUrl}, {"query", "SELECT v FROM t"}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"].get<std::string>(), content);
  EXPECT_EQ(held->find("h1"), nullptr);
  // Once the row is stored, the hash no longer binds.
  EXPECT_EQ(insert(json{{"held_capture", "h1"}}, 2).error(), kNotHeld);
}

TEST_F(HeldCapturesTest, OldestGoFirstWhenTooManyAreHeld) {
  // Holds kMaxEntries + 1 captures, one over the cap, so only the first one, h0, is dropped.
  for (size_t i = 0; i <= HeldCaptures::kMaxEntries; ++i) {
    held->hold("h" + std::to_string(i), std::make_shared<const std::string>("c" + std::to_string(i)));
  }
  EXPECT_EQ(held->find("h0"), nullptr);
  EXPECT_NE(held->find("h1"), nullptr);
  EXPECT_EQ(*held->find(std::to_string(HeldCaptures::kMaxEntries).insert(0, "h")),
            "c" + std::to_string(HeldCaptures::kMaxEntries));
}

}  // namespace
}  // namespace orvane::sql::test_support
