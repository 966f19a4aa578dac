// Standard input spooled as one text: characters split between the pieces
// it is read in are whole again, and what is not UTF-8 text is refused
// wherever it stands.
#include "cli/text_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/sha256.h"
#include "base/utf8.h"

namespace orvane::cli {
namespace {

class TextInput : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-text-input-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Result<SpooledText> spool(const std::string& input) {
    { std::ofstream(dir_ / "input", std::ios::binary) << input; }
    const int fd = ::open((dir_ / "input").c_str(), O_RDONLY | O_CLOEXEC);
    auto spooled = spool_text(fd, dir_ / "config");
    ::close(fd);
    return spooled;
  }

  std::filesystem::path dir_;
};

// Read back through the entry, as the history module reads it.
std::string read_back(history::NewEntry& entry) {
  std::string content;
  std::vector<char> piece(1000);
  while (const size_t got = entry.streamed->read(piece).value()) content.append(piece.data(), got);
  return content;
}

TEST_F(TextInput, CharactersSplitBetweenPiecesAreWholeAgain) {
  // An odd start puts a two-byte character across every 1 MiB boundary.
  std::string input = "a";
  while (input.size() < (3u << 20)) input += "é€😀";
  auto spooled = spool(input);
  ASSERT_TRUE(spooled) << spooled.error();
  auto entry = spooled->entry();
  EXPECT_EQ(entry.content_hash, base::sha256_hex(std::string_view(input)));
  EXPECT_EQ(entry.streamed->size, input.size());
  EXPECT_EQ(entry.preview, base::code_point_prefix_if_longer(input, 200));
  EXPECT_EQ(read_back(entry), input);
}

TEST_F(TextInput, WhatIsNotTextIsRefusedWhereverItStands) {
  const std::string big(1u << 20, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {std::string("ab\0c", 4), "a NUL byte at byte 2"},
      {"ab\xff", "an invalid byte at byte 2"},
      {big + "\xc3", "an invalid byte at byte 1048576"},             // cut short at the very end
      {big.substr(1) + "\xc3(", "an invalid byte at byte 1048575"},  // split, then no continuation
      {"\xed\xa0\x80", "an invalid byte at byte 0"},                 // a surrogate
      {"", "nothing to add: the input is empty"},
  };
  for (const auto& [input, reason] : cases) {
    auto spooled = spool(input);
    ASSERT_FALSE(spooled) << reason;
    EXPECT_NE(spooled.error().find(reason), std::string::npos) << spooled.error();
    if (!input.empty()) {
      EXPECT_NE(spooled.error().find("--image"), std::string::npos) << spooled.error();
    }
  }
}

}  // namespace
}  // namespace orvane::cli
