#include "search/sql_functions.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "search/excerpt.h"
#include "search/link.h"
#include "search/matching.h"
#include "search/query.h"

namespace orvane::search {
namespace {

// Marks are found within this much of a text: a 100 MB entry would
// otherwise cost its size eight times over in the folding's origin table.
constexpr size_t kMarkedBytes = 1 << 20;

std::string_view marked_part(std::string_view text) {
  if (text.size() <= kMarkedBytes) return text;
  size_t cut = kMarkedBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string_view text_of(sqlite3_value* value) {
  const auto* text = sqlite3_value_text(value);
  const int bytes = sqlite3_value_bytes(value);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)};
}

// The query argument is the same for every row of a statement: it is parsed
// once and kept by SQLite beside the statement (auxiliary data).
const Query* query_of(sqlite3_context* context, int argument, sqlite3_value* value) {
  if (auto* kept = static_cast<const Query*>(sqlite3_get_auxdata(context, argument))) return kept;
  // SQLite owns it from here and frees it with the statement (or at once,
  // when it cannot keep it).
  auto parsed = std::make_unique<Query>(parse_query(text_of(value)));
  sqlite3_set_auxdata(context, argument, parsed.release(), [](void* p) { delete static_cast<Query*>(p); });
  // SQLite may have dropped it at once (out of memory); ask again.
  if (auto* kept = static_cast<const Query*>(sqlite3_get_auxdata(context, argument))) return kept;
  return nullptr;
}

bool null_argument(sqlite3_value** args, int count) {
  for (int i = 0; i < count; ++i) {
    if (sqlite3_value_type(args[i]) == SQLITE_NULL) return true;
  }
  return false;
}

void result_json(sqlite3_context* context, const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Every body catches what it throws: an exception must not unwind through
// SQLite's C frames.
template <typename Body>
void guarded(sqlite3_context* context, Body&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& error) {
    sqlite3_result_error(context, error.what(), -1);
  }
}

void search_rank(sqlite3_context* context, int, sqlite3_value** args) {
  guarded(context, [&] {
    if (null_argument(args, 2)) return sqlite3_result_int(context, 0);
    const Query* query = query_of(context, 1, args[1]);
    if (query == nullptr) return sqlite3_result_error_nomem(context);
    sqlite3_result_int(context, static_cast<int>(match_group(text_of(args[0]), *query)));
  });
}

void search_excerpt(sqlite3_context* context, int, sqlite3_value** args) {
  guarded(context, [&] {
    if (null_argument(args, 2)) return sqlite3_result_null(context);
    const Query* query = query_of(context, 1, args[1]);
    if (query == nullptr) return sqlite3_result_error_nomem(context);
    const std::string_view text = marked_part(text_of(args[0]));
    const Excerpt excerpt = make_excerpt(text, match_ranges(text, *query, kExcerptReachBytes));
    result_json(context, {{"text", excerpt.text}, {"marks", excerpt.marks}});
  });
}

void search_marks(sqlite3_context* context, int, sqlite3_value** args) {
  guarded(context, [&] {
    if (null_argument(args, 2)) return sqlite3_result_null(context);
    const Query* query = query_of(context, 1, args[1]);
    if (query == nullptr) return sqlite3_result_error_nomem(context);
    const std::string_view text = marked_part(text_of(args[0]));
    result_json(context, utf16_ranges(text, match_ranges(text, *query)));
  });
}

void single_link(sqlite3_context* context, int, sqlite3_value** args) {
  if (null_argument(args, 1)) return sqlite3_result_int(context, 0);
  sqlite3_result_int(context, is_single_link(text_of(args[0])) ? 1 : 0);
}

}  // namespace

Status register_search_functions(sqlite3* db) {
  struct Function {
    const char* name;
    int arguments;
    void (*body)(sqlite3_context*, int, sqlite3_value**);
  };
  static constexpr Function kFunctions[] = {
      {"search_rank", 2, search_rank},
      {"search_excerpt", 2, search_excerpt},
      {"search_marks", 2, search_marks},
      {"is_single_link", 1, single_link},
  };
  for (const Function& f : kFunctions) {
    const int rc =
        sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, f.body, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(std::string("cannot register ") + f.name + ": " + sqlite3_errstr(rc));
  }
  return {};
}

}  // namespace orvane::search
