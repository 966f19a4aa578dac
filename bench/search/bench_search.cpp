// bench_search: the history search, today's substring query against the
// word search (any order, Unicode case folding, one-edit typos, images by
// their text) side by side in one run, medians printed; then the reading of
// one 1920x1080 screenshot's text, in CPU time of the process; then the
// memory the background reading holds after a 4K screenshot.
//
//   ninja -C build bench_search && build/bench_search [directory [queries|reading|memory]]
//
// For a profiler: BENCH_SEARCH_ONLY=QUERY runs one query, BENCH_SEARCH_RUNS=N
// repeats each N times, BENCH_SEARCH_KEEP=1 keeps the history file.
// BENCH_SEARCH_STAGES=1 also times the statement cut short at each stage
// (reading the rows, ranking them, the limited sort, the listing, the
// excerpts), to see where a query's time goes.
//
// The history: 5000 texts of about 2 KB (one in ten with non-ASCII words,
// so the folding path is measured too) and 500 screenshots (200 KB of base64
// each, never read by a search) with 600 characters of text read from each.
// Every query goes through the SQL bridge as the page sends it, with the
// listing's columns and a limit of 200.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "clipboard/base64.h"
#include "image/png.h"
#include "image_text/image_text_reading.h"
#include "image_text/text_reader.h"
#include "schema/migrations.h"
#include "search/history_search.h"
#include "sql/bridge.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using orvane::Result;
namespace sql = orvane::sql;

constexpr const char* kUrl = "sqlite:orvane.db";
constexpr int kTextRows = 5000;
constexpr size_t kTextBytes = 2 * 1024;
constexpr int kImageRows = 500;
constexpr size_t kImageBytes = 200 * 1024;
constexpr size_t kImageTextBytes = 600;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> samples) {
  std::ranges::sort(samples);
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

json call(sql::Bridge& bridge, const std::string& command, const json& request) {
  auto answer = bridge.handle(command, json::parse(request.dump()));
  if (!answer) {
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), answer.error().c_str());
    std::exit(1);
  }
  (void)orvane::base::to_json_text(*answer);
  return *answer;
}

json request(const std::string& query, json values) {
  return json{{"db", kUrl}, {"query", query}, {"values", std::move(values)}};
}

std::string words(std::mt19937& rng, size_t size, bool foreign) {
  static const std::vector<std::string> kWords = {
      "clipboard", "orange",   "terminal", "meeting", "notes",   "https://example.org/path",
      "the",       "and",      "copy",     "resume",  "deploy",  "server",
      "config",    "pipeline", "for",      "release", "invoice", "weekly",
      "report",    "branch",   "merge",    "staging", "of",      "review"};
  static const std::vector<std::string> kForeign = {"München", "Straße", "café", "naïve", "Ελλάδα", "日本語"};
  std::string text;
  while (text.size() < size) {
    text += foreign && rng() % 8 == 0 ? kForeign[rng() % kForeign.size()] : kWords[rng() % kWords.size()];
    text += ' ';
  }
  return text;
}

std::string stamp(int second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "2024-01-%02d %02d:%02d:%02d", 1 + second / 86400, second / 3600 % 24,
                second / 60 % 60, second % 60);
  return buffer;
}

const char* kListingColumns =
    "id, CASE WHEN content_type = 'text' AND preview IS NULL THEN content ELSE '' END AS content, content_type, "
    "preview, content_hash, is_pinned, created_at, (content_type <> 'text' OR preview IS NOT NULL) AS content_omitted";
const char* kSearchedText =
    "CASE WHEN content_type = 'text' THEN content ELSE (SELECT text FROM image_text WHERE image_text.entry_id = "
    "clipboard_history.id) END";

std::string todays_search() {
  return std::string("SELECT ") + kListingColumns +
         " FROM clipboard_history WHERE content_type = 'text' AND contains_text(content, $1)"
         " ORDER BY is_pinned DESC, created_at DESC, id DESC LIMIT $2";
}

// The page's search (ui/src/features/search/searchSql.ts): the listing's
// columns and each listed row's excerpt.
std::string word_search() {
  return orvane::search::search_statement_text(
      std::string(kListingColumns) + ", search_excerpt(" + kSearchedText + ", $1) AS match_excerpt", "$1", "$2");
}

void fill(sql::Bridge& bridge) {
  std::mt19937 rng(7);
  call(bridge, "execute", request("BEGIN", json::array()));
  for (int i = 0; i < kTextRows; ++i) {
    std::string text = words(rng, kTextBytes, i % 10 == 0);
    if (i % 100 == 0) text = "needle " + text;
    if (i == 2501) text.insert(1000, " kaleidoscope ");  // an ASCII-only text
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    const std::string preview = text.substr(0, cut);
    call(bridge, "execute",
         request("INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at)"
                 " VALUES ($1, 'text', $2, $3, $4)",
                 {text, preview, "t" + std::to_string(i), stamp(i * 7)}));
  }
  const std::string picture(kImageBytes, 'A');
  for (int i = 0; i < kImageRows; ++i) {
    const json inserted =
        call(bridge, "execute",
             request("INSERT INTO clipboard_history (content, content_type, preview, content_hash, created_at)"
                     " VALUES ($1, 'image', 'thumb', $2, $3)",
                     {picture, "i" + std::to_string(i), stamp(i * 70 + 3)}));
    call(bridge, "execute",
         request("INSERT INTO image_text (entry_id, text) VALUES ($1, $2)",
                 {inserted[1], words(rng, kImageTextBytes, false)}));
  }
  call(bridge, "execute", request("COMMIT", json::array()));
}

// CPU time of this thread (the bridge runs the statement on it): on a
// loaded machine the wall clock says more about the neighbours.
// BENCH_SEARCH_RUNS=N repeats each query N times (more samples for a profiler).
int runs() {
  const char* runs = std::getenv("BENCH_SEARCH_RUNS");
  return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 15;
}

double timed_query(sql::Bridge& bridge, const std::string& statement, const std::string& query, size_t* rows) {
  std::vector<double> samples;
  for (int run = 0; run < runs(); ++run) {
    const double start = thread_cpu_ms();
    const json answer = call(bridge, "select", request(statement, {query, 200}));
    samples.push_back(thread_cpu_ms() - start);
    *rows = answer.size();
  }
  return median(samples);
}

// The word search's statement cut short at each stage, each timed on its
// own: the rows read and passed to a function that returns at once, then
// ranked, then the first `limit` sorted, then listed, then with excerpts.
void print_stages(sql::Bridge& bridge, const std::string& query) {
  const std::string searched = kSearchedText;
  const auto ranked = [&](const std::string& rank) {
    return "SELECT id AS found_id, is_pinned AS found_pinned, created_at AS found_at, " + rank +
           " AS match_rank FROM clipboard_history ORDER BY id DESC LIMIT -1";
  };
  const auto counted = [](const std::string& inner) {
    return "SELECT count(*) FROM (" + inner + ") WHERE match_rank > 0 OR $1 IS NULL OR $2 < 0";
  };
  // An empty query is found at once: the function returns without looking.
  const std::string read = counted(ranked("search_rank(" + searched + ", '')"));
  const std::string rank = ranked("search_rank(" + searched + ", $1)");
  const std::string sorted = "SELECT found_id FROM (" + rank +
                             ") WHERE match_rank > 0 ORDER BY match_rank, found_pinned DESC, found_at DESC, "
                             "found_id DESC LIMIT $2";
  const std::string listed = orvane::search::search_statement_text(kListingColumns, "$1", "$2");
  size_t rows = 0;
  std::printf("    stages (ms): read %.2f, ranked %.2f, sorted %.2f, listed %.2f, with excerpts %.2f\n",
              timed_query(bridge, read, query, &rows), timed_query(bridge, counted(rank), query, &rows),
              timed_query(bridge, sorted, query, &rows), timed_query(bridge, listed, query, &rows),
              timed_query(bridge, word_search(), query, &rows));
}

void bench_queries(const std::filesystem::path& dir) {
  sql::Bridge bridge(dir, orvane::schema::migrations());
  call(bridge, "load", json{{"db", kUrl}});
  const auto fill_start = Clock::now();
  fill(bridge);
  std::printf("history: %d texts of %zu B, %d screenshots with %zu B of text (filled in %.0f ms)\n\n", kTextRows,
              kTextBytes, kImageRows, kImageTextBytes, ms_since(fill_start));
  std::printf("%-44s %14s %14s %8s\n", "query (CPU, median, limit 200)", "today (ms)", "words (ms)", "goal");
  const struct {
    const char* label;
    const char* query;
  } cases[] = {
      {"\"needle\" (50 matches)", "needle"},
      {"\"zq\" (no match, 2 characters)", "zq"},
      {"\"staging pipeline\" (many, words)", "staging pipeline"},
      {"\"MÜNCHEN\" (folded matches)", "MÜNCHEN"},
      {"\"kaleidoscpoe\" (typo pass over all)", "kaleidoscpoe"},
      {"\"configuartion weekly\" (typo + word)", "configuartion weekly"},
      {"\"invoice quarterly\" (no match, typo pass)", "invoice quarterly"},
  };
  // BENCH_SEARCH_ONLY=QUERY runs that one query alone (for a profiler).
  const char* only = std::getenv("BENCH_SEARCH_ONLY");
  for (const auto& c : cases) {
    if (only && std::string(only) != c.query) continue;
    size_t today_rows = 0, word_rows = 0;
    const double today = timed_query(bridge, todays_search(), c.query, &today_rows);
    const double now = timed_query(bridge, word_search(), c.query, &word_rows);
    char today_cell[32], word_cell[32];
    std::snprintf(today_cell, sizeof today_cell, "%.2f (%zu)", today, today_rows);
    std::snprintf(word_cell, sizeof word_cell, "%.2f (%zu)", now, word_rows);
    std::printf("%-44s %14s %14s %8s\n", c.label, today_cell, word_cell, "<= 10");
    if (std::getenv("BENCH_SEARCH_STAGES")) print_stages(bridge, c.query);
  }
}

// A screenshot-like picture: lines of text across a page of this size.
Result<std::vector<uint8_t>> screenshot_png(const std::filesystem::path& dir, int width, int height) {
  const auto png = dir / "screenshot.png";
  std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                        " xc:'#f4f4f4' -font DejaVu-Sans -pointsize 22 -fill '#222222'";
  for (int line = 0; line < 20; ++line) {
    command += " -annotate +40+" + std::to_string(60 + line * 48) + " 'Line " + std::to_string(line) +
               ": the quarterly report lists every invoice and its due date for review'";
  }
  command += " png:'" + png.string() + "'";
  if (std::system(command.c_str()) != 0) return orvane::fail("ImageMagick failed: " + command);
  std::vector<uint8_t> bytes(std::filesystem::file_size(png));
  FILE* file = std::fopen(png.c_str(), "rb");
  const bool read = file && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file) std::fclose(file);
  if (!read) return orvane::fail("cannot read " + png.string());
  return bytes;
}

// CPU time of the whole process: Tesseract's helper threads (if any) count.
double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void bench_reading(const std::filesystem::path& dir) {
  const auto png = screenshot_png(dir, 1920, 1080);
  auto image = png ? orvane::image::decode_png(*png) : Result<orvane::shell::RgbaImage>(orvane::fail(png.error()));
  if (!image) {
    std::fprintf(stderr, "cannot make the screenshot: %s\n", image.error().c_str());
    return;
  }
  const double open_start = process_cpu_ms();
  auto reader = orvane::image_text::TextReader::open();
  const double open_cpu = process_cpu_ms() - open_start;
  if (!reader) {
    std::fprintf(stderr, "cannot read: %s\n", reader.error().c_str());
    return;
  }
  std::vector<double> cpu, thread_cpu, wall;
  size_t characters = 0;
  for (int run = 0; run < 3; ++run) {
    const double cpu_start = process_cpu_ms(), thread_start = thread_cpu_ms();
    const auto start = Clock::now();
    auto text = reader->read(*image);
    wall.push_back(ms_since(start));
    thread_cpu.push_back(thread_cpu_ms() - thread_start);
    cpu.push_back(process_cpu_ms() - cpu_start);
    if (!text) std::exit(1);
    characters = text->size();
  }
  std::printf(
      "\nreading a 1920x1080 screenshot (%s, median of 3): %.0f ms CPU of the process (%.0f ms of the reading thread), "
      "%.0f ms wall, %zu characters (goal: <= 1500 ms of one core); opening the reader: %.0f ms CPU\n",
      reader->languages().c_str(), median(cpu), median(thread_cpu), median(wall), characters, open_cpu);
}

// Proportional set size of this process, from the kernel's summary.
double pss_mib() {
  FILE* file = std::fopen("/proc/self/smaps_rollup", "r");
  if (!file) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, file)) {
    if (std::sscanf(line, "Pss: %lf kB", &kib) == 1) break;
  }
  std::fclose(file);
  return kib / 1024;
}

// The background reading as the application runs it (on a thread of its
// own, a real history file), with a 4K screenshot just captured: memory
// before, while the reader is held, and once it has rested.
void bench_memory(const std::filesystem::path& dir) {
  const auto png = screenshot_png(dir, 3840, 2160);
  if (!png) {
    std::fprintf(stderr, "%s\n", png.error().c_str());
    return;
  }
  {
    sql::Bridge bridge(dir, orvane::schema::migrations());
    call(bridge, "load", json{{"db", kUrl}});
    call(bridge, "execute",
         request("INSERT INTO clipboard_history (content, content_type, preview, content_hash) VALUES ($1, 'image', "
                 "'thumb', 'shot')",
                 {orvane::clipboard::base64_encode(*png)}));
  }
  double before = 0, held = 0, rested = 0;
  std::thread([&] {
    orvane::image_text::ImageTextReading reading(
        dir / "orvane.db", [](const std::string& what) { std::fprintf(stderr, "%s\n", what.c_str()); });
    before = pss_mib();
    if (reading.step() != orvane::image_text::ImageTextReading::Outcome::Read) std::exit(1);
    held = pss_mib();
    reading.rest();
    rested = pss_mib();
  }).join();
  std::printf(
      "\nmemory reading a 3840x2160 screenshot (PSS): %.0f MiB before, %.0f MiB just read (reader held), %.0f MiB "
      "once it rested\n",
      before, held, rested);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "orvane-bench-search";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string only = argc > 2 ? argv[2] : "";
  if (only != "reading") bench_queries(dir);
  if (only.empty() || only == "reading") bench_reading(dir);
  if (only.empty() || only == "memory") bench_memory(dir);
  if (!std::getenv("BENCH_SEARCH_KEEP")) std::filesystem::remove_all(dir);
  return 0;
}
