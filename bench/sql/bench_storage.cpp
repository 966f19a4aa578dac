// bench_storage: the history's storage, schema version 1 against version 2,
// side by side in one run, medians printed.
//
//   ninja -C build bench_storage && build/bench_storage [directory]
//
// Two copies of one history (5000 texts of 2 KB, 50 screenshots of 6 MB of
// PNG base64, about 300 MB) are built, one laid out by version 1 and queried
// with version 1's statements, one by version 2 with its statements. Every
// call goes through the SQL bridge as the page makes it: request JSON text
// parsed, answer serialised. "capture -> stored" is the core's and the page's
// JSON work plus the bridge, in-process: the web view carries the same bytes
// between its processes on top of that (once each way in version 1, once in
// version 2, which binds the content the core holds).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "schema/migrations.h"
#include "sql/bridge.h"
#include "sql/database_file.h"
#include "sql/held_captures.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace sql = orvane::sql;

// Each layout's history sits in its own directory under this same file name, so one URL serves
// both.
constexpr const char* kUrl = "sqlite:orvane.db";
constexpr int kTextRows = 5000;
constexpr size_t kTextBytes = 2 * 1024;
constexpr int kImageRows = 50;
// 50 of these make about 315 MB of image content, the bulk of the file.
constexpr size_t kImageBytes = 6 * 1024 * 1024;  // a 3840x2160 screenshot's PNG, as base64
// This is the size of the text in the capture -> stored measurement, about ten thousand times a
// history row.
constexpr size_t kBigTextBytes = 20 * 1024 * 1024;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

// One page call as the shell sees it: request text in, answer text out.
json call(sql::Bridge& bridge, const std::string& command, const std::string& request_text) {
  // Callers time the whole call, so parsing, the bridge and serialising are counted together.
  auto answer = bridge.handle(command, json::parse(request_text));
  if (!answer) {
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer.error().c_str());
    std::exit(1);
  }
  (void)orvane::base::to_json_text(*answer);
  // The serialised text is thrown away; it is made only so its cost lands in the caller's timing.
  return *answer;
}

std::string request(const std::string& query, json values) {
  return json{{"db", kUrl}, {"query", query}, {"values", std::move(values)}}.dump();
}

// Every word is ASCII, so resize can cut at any byte without splitting a character, and the result
// is exactly size bytes.
std::string random_text(std::mt19937& rng, size_t size, bool with_needle) {
  static const std::vector<std::string> kWords = {
      "clipboard", "orange", "terminal", "meeting", "notes", "https://example.org/path",
      "the",       "and",    "copy",     "resume"};
  std::string text = with_needle ? "needle " : "";
  while (text.size() < size) text += kWords[rng() % kWords.size()] + ' ';
  text.resize(size);
  return text;
}

// 2^32 is a multiple of 64, so rng() % 64 picks each character equally often.
std::string random_base64(std::mt19937& rng, size_t size) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, 'A');
  for (auto& c : text) c = kAlphabet[rng() % 64];
  return text;
}

// Zero-padded, so created_at sorts as text in insertion order.
std::string stamp(int second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "2024-01-%02d %02d:%02d:%02d", 1 + second / 86400, second / 3600 % 24,
                second / 60 % 60, second % 60);
  return buffer;
}

// What differs between the two versions: the schema and the page's statements.
struct Layout {
  const char* name;
  // Version 1 gets only the first migration for kUrl, and version 2 gets the full list.
  sql::MigrationList migrations;
  std::string listing;  // $1 limit
  std::string search;   // $1 query value, $2 limit
  // Turns the user's query into the bound value: version 1 wraps it in % for LIKE, and version 2
  // passes it as typed to contains_text.
  std::function<json(const std::string&)> search_value;
  std::string trim;         // $1 limit
  // When set, the upsert binds {"held_capture": hash} in place of the content, which
  // capture_to_stored has put into HeldCaptures under that hash.
  bool binds_held_content;  // the upsert names the content the core holds
  // When set, time_load adds a check_soundness pass on a separate read-only connection to each
  // open.
  bool full_check_at_open;  // version 1's open read every page
};

// A text row's content is returned only when it has no preview. Every other row comes back with ''
// and content_omitted 1, the exact negation of the CASE condition. A 2 KB history text with its
// 200-byte preview therefore arrives as '' with content_omitted 1.
const std::string kV2Columns =
    "id, CASE WHEN content_type = 'text' AND preview IS NULL THEN content ELSE '' END AS content, content_type,"
    " preview, content_hash, is_pinned, created_at, (content_type <> 'text' OR preview IS NOT NULL) AS content_omitted";

// Version 2 adds id DESC as the last sort key in listing, search and trim, so rows with equal
// created_at still come in one fixed order.
std::vector<Layout> layouts() {
  const auto all = orvane::schema::migrations();
  return {
      {"v1",
       {{kUrl, {all.at(kUrl)[0]}}},
       "SELECT id, CASE WHEN content_type = 'image' THEN '' ELSE content END AS content, content_type, preview,"
       " content_hash, is_pinned, created_at, content_type = 'image' AS content_omitted FROM clipboard_history"
       " ORDER BY is_pinned DESC, created_at DESC LIMIT $1",
       "SELECT * FROM clipboard_history WHERE content_type = 'text' AND content LIKE $1"
       " ORDER BY is_pinned DESC, created_at DESC LIMIT $2",
       [](const std::string& q) { return json("%" + q + "%"); },
       "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ( SELECT id FROM clipboard_history"
       " WHERE is_pinned = 0 ORDER BY created_at DESC LIMIT $1 )",
       false,
       true},
      {"v2", all,
       "SELECT " + kV2Columns + " FROM clipboard_history ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $1",
       "SELECT " + kV2Columns +
           " FROM clipboard_history WHERE content_type = 'text' AND contains_text(content, $1)"
           " ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $2",
       [](const std::string& q) { return json(q); },
       "DELETE FROM clipboard_history WHERE is_pinned = 0 AND id NOT IN ( SELECT id FROM clipboard_history"
       " WHERE is_pinned = 0 ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $1 )",
       true, false},
  };
}

void populate(const Layout& layout, const std::filesystem::path& dir) {
  // Seeded here rather than passed in, so both layouts get byte-for-byte the same 5050 rows.
  std::mt19937 rng(42);  // the same history for both layouts
  sql::Bridge bridge(dir, layout.migrations);
  call(bridge, "load", json{{"db", kUrl}}.dump());
  // One transaction wraps all inserts; images land after texts 99, 199, …, 4999.
  call(bridge, "execute", request("BEGIN", json::array()));
  const std::string insert =
      "INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at) VALUES ($1, $2, $3, "
      "$4, $5)";
  const int every = kTextRows / kImageRows;
  int second = 0, image = 0;
  for (int i = 0; i < kTextRows; ++i) {
    // Rows 0, 100, …, 4900 start with "needle " for the 50-match search. Since the text is ASCII,
    // substr is enough for the preview.
    const auto text = random_text(rng, kTextBytes, i % 100 == 0);
    call(bridge, "execute",
         request(insert, {text, "text", text.substr(0, 200), "t" + std::to_string(i), stamp(second++)}));
    if (i % every == every - 1 && image < kImageRows) {
      call(bridge, "execute",
           request(insert, {random_base64(rng, kImageBytes), "image", random_base64(rng, 8000),
                            "i" + std::to_string(image++), stamp(second++)}));
    }
  }
  call(bridge, "execute", request("COMMIT", json::array()));
  call(bridge, "execute", request("UPDATE settings SET value = '5000' WHERE key = 'history_limit'", json::array()));
}

// Each field holds one median in ms for a printed row, with one Figures per layout.
struct Figures {
  double open = 0, open_empty = 0, listing = 0, search_rare = 0, search_short = 0, trim = 0, upsert_text = 0,
         upsert_image = 0, capture_image = 0, capture_text = 0;
};

// The timing covers constructing the bridge as well as the load call. For version 1, it also
// covers a check_soundness pass over the file, whose result is discarded. Five runs, median
// returned.
double time_load(const Layout& layout, const std::filesystem::path& dir) {
  std::vector<double> samples;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    sql::Bridge fresh(dir, layout.migrations);
    call(fresh, "load", json{{"db", kUrl}}.dump());
    if (layout.full_check_at_open) {
      sqlite3* raw = nullptr;
      sqlite3_open_v2((dir / "orvane.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      sql::ConnectionHandle db(raw);
      (void)sql::check_soundness(db.get(), dir / "orvane.db");
    }
    samples.push_back(ms_since(start));
  }
  return median(samples);
}

// The page's upsert of new content: lookup, insert, read the limit, trim.
void upsert(const Layout& layout, sql::Bridge& bridge, const json& content_value, const std::string& type,
            const json& preview, const std::string& hash) {
  // content_value is json, so it carries either the content string or the {"held_capture": hash}
  // object. The lookup's answer is ignored.
  call(bridge, "select",
       request("SELECT id, is_pinned FROM clipboard_history WHERE content_hash = $1 LIMIT 1", {hash}));
  call(bridge, "execute",
       request("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, $2, $3, $4)",
               {content_value, type, preview, hash}));
  call(bridge, "select", request("SELECT value FROM settings WHERE key = 'history_limit'", json::array()));
  // The layout's own trim statement, bound to 5000.
  call(bridge, "execute", request(layout.trim, {5000}));
}

// Monitor's payload -> event JSON -> page -> upsert request -> bridge.
double capture_to_stored(const Layout& layout, sql::Bridge& bridge, sql::HeldCaptures& held, const std::string& content,
                         const std::string& type, const std::string& hash) {
  // Builds the monitor's payload, serialises it as the core does and parses it as the page does.
  // Version 2 holds the content first and names only its hash in the upsert. Version 1 sends the
  // whole content back, so request and call serialise and parse it once more; for a 20 MB text,
  // that is another 20 MB each way.
  const auto start = Clock::now();
  json payload{{"content", content},
               {"content_hash", hash},
               {"content_type", type},
               {"preview", type == "text" ? json(content.substr(0, 200)) : json("thumb")}};
  // make_shared copies the content, and that copy is part of the timed path.
  if (layout.binds_held_content) held.hold(hash, std::make_shared<const std::string>(content));
  // The core's serialisation of the event; nlohmann's parse stands in for
  // the page's JSON.parse.
  const std::string event_text = orvane::base::to_json_text(payload);
  const json in_page = json::parse(event_text);
  const json value = layout.binds_held_content ? json{{"held_capture", hash}} : in_page["content"];
  upsert(layout, bridge, value, type, in_page["preview"], hash);
  return ms_since(start);
}

// Another picture of the same size, without the cost of making one.
void picture_variant(std::string& bytes, int serial) {
  // Flips the byte at serial modulo the size: an 'A' becomes 'B' and any other character becomes
  // 'A', so each call changes the picture. For example, serial 37 changes byte 37.
  bytes[static_cast<size_t>(serial) % bytes.size()] =
      bytes[static_cast<size_t>(serial) % bytes.size()] == 'A' ? 'B' : 'A';
}

// Times the opens of the populated and empty files, then uses one long-lived bridge that shares
// held with capture_to_stored. serial only grows, so every inserted hash is new.
Figures measure(const Layout& layout, const std::filesystem::path& dir, const std::filesystem::path& empty_dir) {
  Figures f;
  f.open = time_load(layout, dir);
  f.open_empty = time_load(layout, empty_dir);
  auto held = std::make_shared<sql::HeldCaptures>();
  sql::Bridge bridge(dir, layout.migrations, held);
  call(bridge, "load", json{{"db", kUrl}}.dump());
  // The first write waits for the check of every page that runs beside the
  // first reads; the figures below are of an ordinary session after it.
  call(bridge, "execute", request("UPDATE settings SET value = value WHERE key = 'history_limit'", json::array()));
  // Returns the median duration of runs calls of body. Each time includes making the body's
  // arguments, such as random text.
  const auto timed = [&](int runs, const std::function<void()>& body) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      body();
      samples.push_back(ms_since(start));
    }
    return median(samples);
  };
  f.listing = timed(15, [&] { call(bridge, "select", request(layout.listing, {200})); });
  f.search_rare = timed(15, [&] {
    call(bridge, "select", request(layout.search, {layout.search_value("needle"), 200}));
  });
  // No history word contains "zq", so this search returns nothing after looking at every text row.
  f.search_short = timed(15, [&] { call(bridge, "select", request(layout.search, {layout.search_value("zq"), 200})); });
  std::mt19937 rng(7);
  int serial = 0;
  std::vector<double> trims;
  // The row is inserted outside the timed span, so only the trim's DELETE is measured, with one
  // new row added before each trim.
  for (int run = 0; run < 15; ++run) {
    call(bridge, "execute",
         request("INSERT INTO clipboard_history (content, content_hash) VALUES ($1, $2)",
                 {random_text(rng, kTextBytes, false), "trim-" + std::to_string(serial++)}));
    const auto start = Clock::now();
    call(bridge, "execute", request(layout.trim, {5000}));
    trims.push_back(ms_since(start));
  }
  f.trim = median(trims);
  f.upsert_text = timed(15, [&] {
    const auto text = random_text(rng, kTextBytes, false);
    upsert(layout, bridge, text, "text", text.substr(0, 200), "text-" + std::to_string(serial++));
  });
  // Made once outside the timing; picture_variant then changes one byte per run instead of
  // generating 6 MB anew.
  auto picture = random_base64(rng, kImageBytes);
  f.upsert_image = timed(7, [&] {
    picture_variant(picture, serial);
    upsert(layout, bridge, picture, "image", "thumb", "image-" + std::to_string(serial++));
  });
  std::vector<double> images, texts;
  for (int run = 0; run < 5; ++run) {
    // Fresh contents are made before capture_to_stored starts its clock, so generating them is not
    // in these figures.
    const auto picture = random_base64(rng, kImageBytes);
    images.push_back(
        capture_to_stored(layout, bridge, *held, picture, "image", "cap-image-" + std::to_string(serial++)));
    const auto text = random_text(rng, kBigTextBytes, false);
    texts.push_back(capture_to_stored(layout, bridge, *held, text, "text", "cap-text-" + std::to_string(serial++)));
  }
  f.capture_image = median(images);
  f.capture_text = median(texts);
  return f;
}

}  // namespace

// Runs each layout in turn: its history is built under root/name and an empty database under
// root/name-empty, then measure times both.
int main(int argc, char** argv) {
  std::filesystem::path root;
  if (argc > 1) {
    root = argv[1];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-storage-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    root = pattern;
  }
  std::printf("databases under %s (SQLite %s)\n", root.c_str(), sqlite3_libversion());
  std::vector<Figures> figures;
  const auto all = layouts();
  for (const auto& layout : all) {
    const auto dir = root / layout.name;
    const auto empty = root / (std::string(layout.name) + "-empty");
    std::filesystem::create_directories(dir);
    const auto start = Clock::now();
    populate(layout, dir);
    {
      // Loading on the empty directory creates the database that open_empty times, and the block
      // closes it before measuring.
      sql::Bridge bridge(empty, layout.migrations);
      call(bridge, "load", json{{"db", kUrl}}.dump());
    }
    std::printf("%s: %d texts + %d screenshots, %.0f MB, built in %.0f s\n", layout.name, kTextRows, kImageRows,
                std::filesystem::file_size(dir / "orvane.db") / 1e6, ms_since(start) / 1000);
    figures.push_back(measure(layout, dir, empty));
  }
  // field is a pointer to member, so one lambda prints the same figure for both layouts.
  // figures[0] is version 1 and figures[1] is version 2 because layouts() lists them in that
  // order.
  const auto row = [&](const char* name, double Figures::*field, const char* goal) {
    std::printf("%-40s %10.2f %10.2f   %s\n", name, figures[0].*field, figures[1].*field, goal);
  };
  std::printf("\nmedians in ms                                    v1         v2   goal (v2)\n");
  row("open, 300 MB history", &Figures::open, "");
  row("open, empty history", &Figures::open_empty, "300 MB <= empty + 50");
  row("listing, 200 rows", &Figures::listing, "");
  row("search \"needle\" (50 matches)", &Figures::search_rare, "<= 10");
  row("search \"zq\" (no match, 2 characters)", &Figures::search_short, "<= 10");
  row("trim at 5000", &Figures::trim, "<= 5");
  row("upsert, new 2 KB text", &Figures::upsert_text, "");
  row("upsert, new screenshot (6 MB base64)", &Figures::upsert_image, "");
  row("capture -> stored, screenshot *", &Figures::capture_image, "<= 300 whole path");
  row("capture -> stored, 20 MB text *", &Figures::capture_text, "<= 400 whole path");
  std::printf("* in-process part: JSON both ways and the bridge; the web view's transport comes on top\n");
  // Only a root this run created is removed.
  if (argc <= 1) std::filesystem::remove_all(root);
  return 0;
}
