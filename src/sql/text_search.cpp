#include "sql/text_search.h"

#include <cstring>
#include <string>

namespace orvane::sql {
namespace {

constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
constexpr bool is_letter(unsigned char c) { return fold(c) >= 'a' && fold(c) <= 'z'; }

bool matches_at(const unsigned char* at, std::string_view folded_needle) {
  for (size_t i = 1; i < folded_needle.size(); ++i) {
    if (fold(at[i]) != static_cast<unsigned char>(folded_needle[i])) return false;
  }
  return true;
}

// The next position at or after `from` whose byte is `lower` or `upper`.
const unsigned char* next_candidate(const unsigned char* from, const unsigned char* end, unsigned char lower,
                                    unsigned char upper) {
  const auto size = static_cast<size_t>(end - from);
  const auto* a = static_cast<const unsigned char*>(std::memchr(from, lower, size));
  if (lower == upper) return a;
  const size_t upto = a == nullptr ? size : static_cast<size_t>(a - from);
  const auto* b = static_cast<const unsigned char*>(std::memchr(from, upper, upto));
  return b != nullptr ? b : a;
}

void contains_text_function(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  // Text pointers first, then their byte counts, as SQLite asks.
  const auto* haystack = sqlite3_value_text(args[0]);
  const int haystack_bytes = sqlite3_value_bytes(args[0]);
  const auto* needle = sqlite3_value_text(args[1]);
  const int needle_bytes = sqlite3_value_bytes(args[1]);
  if (haystack == nullptr || needle == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_result_int(context, contains_text({reinterpret_cast<const char*>(haystack), static_cast<size_t>(haystack_bytes)},
                                            {reinterpret_cast<const char*>(needle), static_cast<size_t>(needle_bytes)})
                                  ? 1
                                  : 0);
}

}  // namespace

bool contains_text(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  std::string folded(needle);
  for (char& c : folded) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  const auto first = static_cast<unsigned char>(folded[0]);
  const unsigned char upper = is_letter(first) ? static_cast<unsigned char>(first - ('a' - 'A')) : first;
  const auto* begin = reinterpret_cast<const unsigned char*>(haystack.data());
  const auto* last_start = begin + (haystack.size() - folded.size()) + 1;
  for (const unsigned char* at = begin; at < last_start; ++at) {
    at = next_candidate(at, last_start, first, upper);
    if (at == nullptr) return false;
    if (matches_at(at, folded)) return true;
  }
  return false;
}

Status register_text_search(sqlite3* db) {
  const int rc = sqlite3_create_function_v2(db, "contains_text", 2,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                            contains_text_function, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(std::string("cannot register contains_text: ") + sqlite3_errstr(rc));
  return {};
}

}  // namespace orvane::sql
