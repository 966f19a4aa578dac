// bench_sql: the SQL bridge with a heavy history, driven as the page drives
// it (request JSON text in, answer JSON text out), medians printed.
//
//   ninja -C build bench_sql && build/bench_sql [directory]
//
// The history: 5000 text rows of 2 KB and 50 image rows of 2 MB of base64.
// Each measurement is split into its parts so the dominant cost is visible:
// parsing the request, the bridge (SQLite and building the answer) and
// serialising the answer.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "schema/migrations.h"
#include "sql/bridge.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// main and raw_listing_ms open dir / "orvane.db" directly, taking the name after "sqlite:" as the
// file in the bridge's directory.
constexpr const char* kUrl = "sqlite:orvane.db";
// 5000 × 2 KB is about 10 MB of text, while 50 × 2 MB is about 105 MB of base64, which is most of
// the file.
constexpr int kTextRows = 5000;
constexpr size_t kTextBytes = 2 * 1024;
constexpr int kImageRows = 50;
constexpr size_t kImageBytes = 2 * 1024 * 1024;

// Uses the steady clock, so wall-clock changes during a run cannot distort a sample.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy and expects at least one sample. An even count averages the middle two: {1,
// 3, 5, 7} gives (3 + 5) / 2 = 4.
double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

// One page call as the shell sees it.
// dump_ms is to_json_text; nlohmann_dump_ms is nlohmann's dump(), for
// comparison only (not part of the total).
struct CallTimes {
  // nlohmann_dump_ms stays 0 unless the call is asked to compare.
  double parse_ms = 0, bridge_ms = 0, dump_ms = 0, nlohmann_dump_ms = 0;
  size_t answer_bytes = 0;
  // The reference dump() time is left out, so total is the cost of one page call.
  double total() const { return parse_ms + bridge_ms + dump_ms; }
};

// Each part gets its own start point. A bridge failure ends the process, so no timing of a failed
// call is ever printed. With compare_dump set, dump() must match to_json_text byte for byte, or
// the process exits too.
CallTimes call(orvane::sql::Bridge& bridge, const std::string& command, const std::string& request_text,
               bool compare_dump = false) {
  CallTimes times;
  auto start = Clock::now();
  const json args = json::parse(request_text);
  times.parse_ms = ms_since(start);
  start = Clock::now();
  auto answer = bridge.handle(command, args);
  times.bridge_ms = ms_since(start);
  if (!answer) {
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer.error().c_str());
    std::exit(1);
  }
  start = Clock::now();
  const std::string text = orvane::base::to_json_text(*answer);
  times.dump_ms = ms_since(start);
  // This is the size reported as the answer MB in Summary::print.
  times.answer_bytes = text.size();
  if (compare_dump) {
    start = Clock::now();
    const std::string reference = answer->dump();
    times.nlohmann_dump_ms = ms_since(start);
    if (reference != text) {
      std::fprintf(stderr, "to_json_text differs from dump()\n");
      std::exit(1);
    }
  }
  return times;
}

// The request is built as the page sends it, as text, so call has to parse it back the way the
// shell does.
std::string request(const std::string& query, json values) {
  return json{{"db", kUrl}, {"query", query}, {"values", std::move(values)}}.dump();
}

// answer_bytes keeps only the latest call's size, which suits repeated calls of one statement.
struct Summary {
  std::vector<double> parse, bridge, dump, nlohmann_dump, total;
  size_t answer_bytes = 0;
  void add(const CallTimes& t) {
    parse.push_back(t.parse_ms);
    bridge.push_back(t.bridge_ms);
    dump.push_back(t.dump_ms);
    nlohmann_dump.push_back(t.nlohmann_dump_ms);
    total.push_back(t.total());
    answer_bytes = t.answer_bytes;
  }
  // Each column is its own median, so the parts need not add up to the total.
  void print(const char* name) const {
    std::printf(
        "%-46s %8.2f ms  (parse %6.2f, bridge %7.2f, to_json_text %6.2f [dump() %7.2f]; answer %5.1f MB; n=%zu)\n",
        name, median(total), median(parse), median(bridge), median(dump), median(nlohmann_dump), answer_bytes / 1e6,
        total.size());
  }
};

// At most `size` bytes, cut before a character rather than inside one.
std::string utf8_prefix(const std::string& text, size_t size) {
  // A text that fits is returned whole. Otherwise text[size] is the first byte dropped, and a
  // UTF-8 continuation byte (10xxxxxx) there would split a character, so the loop steps back. In
  // "résumé", é is C3 A9, and a cut landing on A9 drops C3 too.
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// Appends words picked by rng until size is reached, then cuts at a character boundary. The result
// is size bytes, or one byte less when the cut falls inside é. No word contains "needle".
std::string random_text(std::mt19937& rng, size_t size, bool with_needle) {
  static const std::vector<std::string> kWords = {
      "clipboard", "orange", "terminal", "meeting", "notes", "https://example.org/path",
      "the",       "and",    "copy",     "résumé"};
  std::string text = with_needle ? "needle " : "";
  while (text.size() < size) text += kWords[rng() % kWords.size()] + ' ';
  return utf8_prefix(text, size);
}

// 2^32 is a multiple of 64, so rng() % 64 picks each character equally often.
std::string random_base64(std::mt19937& rng, size_t size) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, 'A');
  for (auto& c : text) c = kAlphabet[rng() % 64];
  return text;
}

// Zero-padded, so created_at sorts as text in time order. For example, 5050 gives day 1, 01:24:10.
std::string stamp(int second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "2024-01-%02d %02d:%02d:%02d", 1 + second / 86400, second / 3600 % 24,
                second / 60 % 60, second % 60);
  return buffer;
}

// One transaction wraps all 5050 inserts instead of a commit per statement.
void populate(orvane::sql::Bridge& bridge, std::mt19937& rng) {
  const auto start = Clock::now();
  call(bridge, "execute", request("BEGIN", json::array()));
  const std::string insert =
      "INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at)"
      " VALUES ($1, $2, $3, $4, $5)";
  const int every = kTextRows / kImageRows;  // images spread evenly through time
  int second = 0, image = 0;
  for (int i = 0; i < kTextRows; ++i) {
    // Rows 0, 100, …, 4900 start with "needle ", and these are the 50 search matches.
    const auto text = random_text(rng, kTextBytes, i % 100 == 0);
    call(bridge, "execute",
         request(insert, {text, "text", utf8_prefix(text, 200), "t" + std::to_string(i), stamp(second++)}));
    // With every = 100, an image follows texts 99, 199, …, 4999, giving 50 images, each row with
    // its own second.
    if (i % every == every - 1 && image < kImageRows) {
      call(bridge, "execute",
           request(insert, {random_base64(rng, kImageBytes), "image", random_base64(rng, 8000),
                            "i" + std::to_string(image++), stamp(second++)}));
    }
  }
  call(bridge, "execute", request("COMMIT", json::array()));
  // The settings panel's maximum, so the trim keeps the fixture's size.
  call(bridge, "execute", request("UPDATE settings SET value = '5000' WHERE key = 'history_limit'", json::array()));
  std::printf("populated %d text + %d image rows in %.0f ms\n", kTextRows, kImageRows, ms_since(start));
}

// SQLite alone: the listing's rows stepped and their columns read, no JSON.
double raw_listing_ms(const std::filesystem::path& file, const char* query) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<double> samples;
  for (int run = 0; run < 9; ++run) {
    sqlite3_stmt* statement = nullptr;
    const auto start = Clock::now();
    sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        sqlite3_column_text(statement, c);
        bytes += static_cast<size_t>(sqlite3_column_bytes(statement, c));
      }
    }
    sqlite3_finalize(statement);
    samples.push_back(ms_since(start));
  }
  sqlite3_close(db);
  return median(samples);
}

// The page's upsert of a capture that is not stored yet: lookup, insert,
// then the trim (read the limit, delete beyond it). One sample per call.
struct UpsertSummary {
  Summary lookup, insert, read_limit, trim, whole;
  void print(const char* name) const {
    whole.print(name);
    lookup.print("  lookup by hash");
    insert.print("  insert");
    read_limit.print("  read history_limit");
    trim.print("  trim");
  }
};

// Runs the four statements in page order, without the dump check. The hash is new, so the lookup
// finds nothing. The trim binds 5000 itself, and the settings read is timed, but its answer is not
// used.
void upsert_new(UpsertSummary& summary, orvane::sql::Bridge& bridge, const std::string& content,
                const std::string& type, const std::string& preview, const std::string& hash) {
  const auto lookup = call(
      bridge, "select", request("SELECT id, is_pinned FROM clipboard_history WHERE content_hash = $1 LIMIT 1", {hash}));
  const auto insert = call(
      bridge, "execute",
      request("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)",
              {content, type, preview, hash}));
  const auto read_limit =
      call(bridge, "select", request("SELECT value FROM settings WHERE key = 'history_limit'", json::array()));
  const auto trim = call(bridge, "execute",
                         request("DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ( SELECT id FROM"
                                 " clipboard_history WHERE is_pinned = 0 ORDER BY created_at DESC LIMIT $1 )",
                                 {5000}));
  summary.lookup.add(lookup);
  summary.insert.add(insert);
  summary.read_limit.add(read_limit);
  summary.trim.add(trim);
  // Only parse, bridge and dump are summed, so the line for whole shows answer 0.0 MB.
  CallTimes whole;
  for (const auto* part : {&lookup, &insert, &read_limit, &trim}) {
    whole.parse_ms += part->parse_ms;
    whole.bridge_ms += part->bridge_ms;
    whole.dump_ms += part->dump_ms;
  }
  summary.whole.add(whole);
}

}  // namespace

// mkdtemp rewrites the XXXXXX in place, hence the writable string; a failure exits with status 1.
int main(int argc, char** argv) {
  std::filesystem::path dir;
  if (argc > 1) {
    dir = argv[1];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-sql-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    dir = pattern;
  }
  std::printf("database in %s (SQLite %s)\n", dir.c_str(), sqlite3_libversion());
  // A fixed seed gives the same fixture on every run.
  std::mt19937 rng(42);
  {
    // The block closes this bridge before the file size is read and before the fresh bridges open
    // the file.
    orvane::sql::Bridge bridge(dir, orvane::schema::migrations());
    call(bridge, "load", json{{"db", kUrl}}.dump());
    populate(bridge, rng);
  }
  std::printf("file size %.1f MB\n\n", std::filesystem::file_size(dir / "orvane.db") / 1e6);

  // First load of a run: open, quick check of every page, bookkeeping check.
  std::vector<double> loads;
  // The bridge is built outside the timing, so only the load call counts.
  for (int run = 0; run < 5; ++run) {
    orvane::sql::Bridge fresh(dir, orvane::schema::migrations());
    loads.push_back(call(fresh, "load", json{{"db", kUrl}}.dump()).total());
  }
  std::printf("%-44s %9.2f ms  (n=%zu; reads the whole file once)\n", "load (open + quick_check)", median(loads),
              loads.size());

  orvane::sql::Bridge bridge(dir, orvane::schema::migrations());
  call(bridge, "load", json{{"db", kUrl}}.dump());
  const char* listing = "SELECT * FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC LIMIT $1 OFFSET $2";
  const char* search =
      "SELECT * FROM clipboard_history WHERE content_type = 'text' AND content LIKE $1"
      " ORDER BY is_pinned DESC, created_at DESC LIMIT $2 OFFSET $3";

  const auto measure = [&](const char* name, const std::string& command, const std::string& text, int runs) {
    Summary summary;
    for (int run = 0; run < runs; ++run) summary.add(call(bridge, command, text, true));
    summary.print(name);
  };
  // The newest row is the last image, and the next image lies 101 rows back, so 200 rows hold 2
  // images.
  measure("history listing, limit 200 (2 images in it)", "select", request(listing, {200, 0}), 15);
  measure("search \"needle\" (50 matches)", "select", request(search, {"%needle%", 200, 0}), 15);
  // LIKE with a leading % has to read every text row, and none match.
  measure("search \"zqxj\" (no match)", "select", request(search, {"%zqxj%", 200, 0}), 15);

  // Hashes are unique, so every upsert stores new content.
  UpsertSummary text_upserts;
  for (int run = 0; run < 30; ++run) {
    const auto text = random_text(rng, kTextBytes, false);
    upsert_new(text_upserts, bridge, text, "text", utf8_prefix(text, 200), "new-text-" + std::to_string(run));
  }
  text_upserts.print("upsert of a new 2 KB text (4 calls)");
  UpsertSummary image_upserts;
  // The 50 fixture images plus these 9 give the 59 in the pinned listing below.
  for (int run = 0; run < 9; ++run) {
    upsert_new(image_upserts, bridge, random_base64(rng, kImageBytes), "image", random_base64(rng, 8000),
               "new-image-" + std::to_string(run));
  }
  image_upserts.print("upsert of a new 2 MB image (4 calls)");

  // A user who pinned every image: all of them land in the first page.
  call(bridge, "execute",
       request("UPDATE clipboard_history SET is_pinned = 1 WHERE content_type = 'image'", json::array()));
  // is_pinned DESC puts all 59 pinned images into the first 200 rows.
  measure("history listing, limit 200 (59 images in it)", "select", request(listing, {200, 0}), 7);
  std::printf("\nSQLite alone, no JSON (same statements, own connection):\n");
  // The limits are literals because raw_listing_ms binds nothing.
  std::printf("%-44s %9.2f ms\n", "listing, limit 200 (59 images in it)",
              raw_listing_ms(dir / "orvane.db",
                             "SELECT * FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC LIMIT 200"));
  std::printf("%-44s %9.2f ms\n", "search \"zqxj\" (no match)",
              raw_listing_ms(dir / "orvane.db",
                             "SELECT * FROM clipboard_history WHERE content_type = 'text' AND content LIKE '%zqxj%'"
                             " ORDER BY is_pinned DESC, created_at DESC LIMIT 200"));
  // Reads content_type across the table without returning any content.
  std::printf("%-44s %9.2f ms\n", "search, text rows only (content_type read first)",
              raw_listing_ms(dir / "orvane.db", "SELECT count(*) FROM clipboard_history WHERE content_type = 'text'"));

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux.
  std::printf("\npeak RSS %.0f MB\n", usage.ru_maxrss / 1024.0);
  // Only a directory this run created is removed.
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
