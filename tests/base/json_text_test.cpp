/*
 * Checks that to_json_text writes byte for byte the text that nlohmann's dump() writes, across
 * null, booleans, integer extremes, floats with NaN and infinity, control characters, Unicode,
 * empty containers, row-like objects and keys that need escaping. A second test moves each
 * escapable byte through every offset of a string. A third shows where the two differ: invalid
 * UTF-8 is replaced instead of raising an error.
 */
#include "base/json_text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

using nlohmann::json;

struct TextCase {
  const char* name;
  json value;
};
// gtest finds this overload by argument lookup, so a failing case prints its name instead of the
// whole json value.
void PrintTo(const TextCase& param, std::ostream* out) { *out << param.name; }

class SqlJsonTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SqlJsonTextTest, WritesExactlyWhatDumpWrites) {
  // dump() with no indent is the reference, so any difference in escaping, spacing or number
  // format fails the case.
  EXPECT_EQ(to_json_text(GetParam().value), GetParam().value.dump());
}

std::string all_control_characters() {
  std::string text;
  // Runs 32 times, giving each byte from 0x00 to 0x1F once; DEL, quotes, backslash and slash are
  // added after them so every escape rule is hit in one string.
  for (int c = 0; c < 0x20; ++c) text += static_cast<char>(c);
  return text + "\x7F \"quoted\" back\\slash /slash";
}

INSTANTIATE_TEST_SUITE_P(
    Values, SqlJsonTextTest,
    ::testing::Values(
        TextCase{"null", nullptr}, TextCase{"booleans", json::array({true, false})},
        TextCase{"integers", json::array({0, -1, int64_t{9223372036854775807}, std::numeric_limits<int64_t>::min(),
                                          uint64_t{18446744073709551615ULL}})},
        TextCase{"floats", json::array({0.1, -2.5, 1e300, 3.0, std::nan(""), std::numeric_limits<double>::infinity()})},
        TextCase{"control_and_quotes", all_control_characters()}, TextCase{"unicode", "日本語 ✓ 😀 é"},
        TextCase{"empty_containers", json::parse(R"({"a":[],"b":{},"c":""})")},
        TextCase{"rows",
                 json::parse(R"([{"id":1,"content":"x\ny","preview":null,"is_pinned":0},{"id":2,"b":[0,255]}])")},
        TextCase{"escaped_keys", json{{"k\"ey\n", 1}, {"é", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escapes at every offset, so both the eight-byte scan and the byte-wise tail
// find them.
TEST(SqlJsonTextScanTest, FindsEscapesAtEveryOffset) {
  // Five escapable bytes times 40 offsets gives 200 cases; each one overwrites a single 'a' of the
  // 40, and the non-ASCII character always stays at the end.
  for (const char special : {'"', '\\', '\n', '\x01', '\x1F'}) {
    for (size_t at = 0; at < 40; ++at) {
      std::string text = std::string(40, 'a') + "é";
      text[at] = special;
      // ASSERT stops at the first mismatch, and the message names the byte value and offset that
      // failed.
      ASSERT_EQ(to_json_text(json(text)), json(text).dump()) << "byte " << int(special) << " at " << at;
    }
  }
}

// dump() with its default error handler throws on this input; to_json_text must instead write the
// replacement bytes in place of the bad byte and keep the rest.
TEST(SqlJsonTextInvalidTest, InvalidUtf8IsReplacedRatherThanThrown) {
  EXPECT_EQ(to_json_text(json(std::string("a\xFF"
                                          "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace orvane::base
