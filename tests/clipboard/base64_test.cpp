/*
 * Tests strict standard base64: the common alphabet with '=' padding and no whitespace. Fixed
 * vectors check encoding and decoding both ways, and a round trip covers every length from 0 to
 * 299. Each rejected input must fail with a message that starts from "Invalid base64" and names
 * the reason, often with the byte or position at fault.
 */
#include "clipboard/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::clipboard {
namespace {

// Copies each char of the text into a byte vector, so vectors can be written as string literals.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ClipboardBase64, EncodesTheStandardVectors) {
  // The last vector produces both symbol characters of the alphabet, so '+' and '/' are checked
  // alongside letters and digits.
  const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"},
                                                                    {"\xFB\xFF", "+/8="}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(ClipboardBase64, RoundTripsEveryByteValueAtEveryLength) {
  std::vector<uint8_t> bytes;
  // The round trip runs before each push, so length 0 is included; the lengths 0 to 299 cover
  // every remainder modulo 3 and so every padding form.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes) << "length " << i;
    // Since 7 and 256 share no factor, i*7+3 reduced to a byte hits all 256 values over the first
    // 256 indexes.
    bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
  }
}

struct Rejected {
  std::string name;
  std::string text;
  std::string message_part;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Rejected& c, std::ostream* out) { *out << c.name; }

class ClipboardBase64Rejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ClipboardBase64Rejects, WithAMessageThatSaysWhy) {
  const Rejected& c = GetParam();
  // Decoding returns a Result, and its error text must hold both the common prefix and this case's
  // reason.
  Result<std::vector<uint8_t>> decoded = base64_decode(c.text);
  ASSERT_FALSE(decoded.has_value()) << c.text;
  EXPECT_NE(decoded.error().find("Invalid base64"), std::string::npos) << decoded.error();
  EXPECT_NE(decoded.error().find(c.message_part), std::string::npos) << decoded.error();
}

// Positions count from 0: in "Zm9v\nYmFy" the line break is the fifth character and is reported at
// position 4, and the ':' of "data:" is also at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardBase64Rejects,
    ::testing::Values(
        Rejected{"UrlSafeAlphabet", "-_8=", "'-' at position 0"}, Rejected{"NonAscii", "Zm\xC3\xA9", "byte 0xc3"},
        Rejected{"MissingPadding", "Zg", "not a multiple of 4"}, Rejected{"ShortPadding", "Zg=", "not a multiple of 4"},
        Rejected{"ExtraPadding", "Zm8==", "not a multiple of 4"}, Rejected{"ThreePads", "Z===", "too much"},
        Rejected{"PaddingInside", "Zg==Zm8=", "before the end"}, Rejected{"OnlyPadding", "====", "before the end"},
        Rejected{"TrailingBitsOneByte", "Zh==", "non-zero trailing bits"},
        Rejected{"TrailingBitsTwoBytes", "Zm9=", "non-zero trailing bits"},
        Rejected{"LineBreak", "Zm9v\nYmFy", "a line break at position 4"},
        Rejected{"CarriageReturn", "Zm9vYmFy\r\n", "a line break"},
        Rejected{"Blank", "Zm9v YmFy", "a blank at position 4"},
        Rejected{"DataUrlPrefix", "data:image/png;base64,Zm9v", "':' at position 4"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::clipboard
