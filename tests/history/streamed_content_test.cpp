// A streamed content is stored whole or not at all: a stream that ends
// early, runs on past its size or fails leaves the history as it was.
#include "history/streamed_content.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "schema/writable_history.h"

namespace orvane::history {
namespace {

// declared is the size the stream announces, delivered is what its first read hands back, fails
// makes every read fail, and error is text the resulting message must contain.
struct BadStream {
  const char* name;
  uint64_t declared;
  std::string delivered;
  bool fails;
  const char* error;
};
void PrintTo(const BadStream& param, std::ostream* out) { *out << param.name; }

class BadStreams : public ::testing::TestWithParam<BadStream> {};

TEST_P(BadStreams, StoreNothing) {
  char pattern[] = "/tmp/orvane-stream-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  {
    auto db = schema::open_writable_history(dir / "orvane.db");
    ASSERT_TRUE(db) << db.error();
    const BadStream& bad = GetParam();
    auto sent = std::make_shared<bool>(false);
    NewEntry entry{.content_type = "text", .preview = std::nullopt, .content_hash = "h", .content = {}};
    entry.streamed =
        StreamedContent{.size = bad.declared, .read = [&bad, sent](std::span<char> into) -> Result<size_t> {
                          if (bad.fails) return fail("the disk went away");
                          if (*sent) return size_t{0};
                          *sent = true;
                          std::copy(bad.delivered.begin(), bad.delivered.end(), into.begin());
                          return bad.delivered.size();
                        }};
    const NewEntry entries[] = {std::move(entry)};
    auto stored = store_entries(db->get(), entries);
    ASSERT_FALSE(stored);
    // Only a substring is checked, so the message may carry more context.
    EXPECT_NE(stored.error().find(bad.error), std::string::npos) << stored.error();
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->get(), "SELECT count(*) FROM clipboard_history", -1, &raw, nullptr), SQLITE_OK);
    sql::StatementHandle count(raw);
    ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
    // No row is left behind in any of the failure cases.
    EXPECT_EQ(sqlite3_column_int(raw, 0), 0);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStreams,
                         ::testing::Values(BadStream{"ends_early", 10, "short", false, "ended after 5 of its 10"},
                                           BadStream{"runs_on", 3, "longer", false, "grew"},
                                           BadStream{"fails", 10, "", true, "the disk went away"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Resident memory of this process, in KiB.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value after "VmRSS:" is in kB; -1 signals the line was not found.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(ZeroText, ReadsAsZerosWithoutTakingMemory) {
  // 256 << 20 is 268,435,456 bytes, 256 MiB.
  constexpr uint64_t kSize = uint64_t{256} << 20;
  const long before = resident_kib();
  ZeroText zeros(kSize);
  ASSERT_TRUE(zeros.valid());
  // Reading every page maps the kernel's one zero page, not memory of ours.
  unsigned sum = 0;
  // One byte per 4096-byte page touches every page.
  for (uint64_t at = 0; at < kSize; at += 4096) sum += static_cast<unsigned char>(zeros.data()[at]);
  EXPECT_EQ(sum, 0u);
  EXPECT_EQ(zeros.data()[kSize - 1], 0);
  // The growth in resident memory must stay under 16 MiB, a small fraction of the 256 MiB read.
  EXPECT_LT(resident_kib() - before, 16 * 1024) << "KiB taken by reading 256 MiB of placeholder";
}

}  // namespace
}  // namespace orvane::history
