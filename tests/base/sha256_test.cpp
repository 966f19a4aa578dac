/*
 * Checks sha256_hex and sha256_digest against fixed vectors, comparing the raw 32-byte digest by
 * turning it into lowercase hex in the test. A separate test feeds Sha256 in two pieces of
 * different types and expects the same digest as hashing all at once.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

struct DigestCase {
  std::string name;
  std::string input;
  // Lowercase and 64 characters long, the form sha256_hex returns and the conversion below builds.
  std::string hex;
};
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

class Sha256Digest : public ::testing::TestWithParam<DigestCase> {};

// Published test vectors (FIPS 180-2 examples and the empty message).
TEST_P(Sha256Digest, MatchesKnownVectors) {
  const DigestCase& c = GetParam();
  EXPECT_EQ(sha256_hex(c.input), c.hex);
  const std::string raw = sha256_digest(c.input);
  // 32 bytes is 256 bits; the ASSERT ends the case before a wrong-length digest is converted and
  // compared.
  ASSERT_EQ(raw.size(), 32u);
  std::string raw_as_hex;
  for (const char byte : raw) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    // The cast to uint8_t keeps bytes of 0x80 and above from indexing with a negative value where
    // char is signed; byte 0xba gives 'b' and then 'a'.
    raw_as_hex += kDigits[static_cast<uint8_t>(byte) >> 4];
    raw_as_hex += kDigits[static_cast<uint8_t>(byte) & 0xf];
  }
  EXPECT_EQ(raw_as_hex, c.hex);
}

// EmbeddedNul builds its input with an explicit length of 3, so the NUL byte is hashed; a C-string
// constructor would stop at it.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256Digest,
    ::testing::Values(DigestCase{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                      DigestCase{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                      DigestCase{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
                      DigestCase{"EmbeddedNul", std::string("a\0b", 3),
                                 "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"}),
    [](const auto& info) { return info.param.name; });

// Feeds two bytes as a string_view and the last byte as a span, so both update overloads must add
// to the same running state before hex_digest.
TEST(Sha256Pieces, FeedingInPiecesEqualsFeedingAtOnce) {
  Sha256 hash;
  hash.update(std::string_view("ab"));
  const uint8_t c = 'c';
  hash.update(std::span<const uint8_t>(&c, 1));
  EXPECT_EQ(hash.hex_digest(), sha256_hex(std::string_view("abc")));
}

}  // namespace
}  // namespace orvane::base
