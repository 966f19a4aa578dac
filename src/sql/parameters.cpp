/*
 * Binds a JSON array to a prepared statement's parameters. bind_parameters walks each parameter
 * slot, parameter_number maps the slot's name to a 1-based value number, and bind_value binds
 * values[number - 1] by its JSON type, handing objects to bind_held. Text and held content are
 * bound without copying, so the JSON array and the held strings kept in HeldBindings::used must
 * outlive the step. The first failure stops binding and is returned; slots already bound stay
 * bound.
 */
#include "sql/parameters.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "sql/held_captures.h"

namespace orvane::sql {
namespace {

// The value number a parameter refers to (1-based), or an error for names
// that carry no number (":name", "@name", "$name").
Result<size_t> parameter_number(sqlite3_stmt* statement, int index) {
  const char* raw_name = sqlite3_bind_parameter_name(statement, index);
  // A bare ? has no name; SQLite numbers it by position, so its index is its value number.
  if (raw_name == nullptr) return static_cast<size_t>(index);  // a bare "?"
  const std::string_view name(raw_name);
  // Drops the one-character prefix ($, ?, : or @): "$12" leaves "12", while ":name" leaves "name",
  // which from_chars then rejects.
  const std::string_view digits = name.substr(1);
  size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // All of the rest must be digits: "$1x" stops early and a number past size_t reports an error,
  // and both are refused here.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return fail("parameter " + std::string(name) + " is not numbered; use $1, $2, ...");
  }
  if (number == 0) return fail("parameter " + std::string(name) + " is not valid; numbering starts at $1");
  return number;
}

Status bind_held(sqlite3_stmt* statement, int index, const std::string& label, const nlohmann::json& value,
                 HeldBindings* held) {
  const auto hash = value.find("held_capture");
  if (value.size() != 1 || hash == value.end() || !hash->is_string()) {
    return fail("value for " + label + " is an object; only {\"held_capture\": hash} can be bound");
  }
  // Without a store, or with an unknown hash, content stays null and the bind is refused before
  // held is touched.
  std::shared_ptr<const std::string> content =
      held == nullptr || held->source == nullptr ? nullptr : held->source->find(hash->get_ref<const std::string&>());
  if (!content) return fail(std::string(kNotHeld));
  // SQLITE_STATIC makes SQLite keep the pointer, which stays valid because the shared_ptr is kept
  // in held->used below.
  const int rc = sqlite3_bind_text64(statement, index, content->data(), content->size(), SQLITE_STATIC, SQLITE_UTF8);
  held->used.emplace_back(hash->get<std::string>(), std::move(content));
  if (rc != SQLITE_OK) return fail("cannot bind " + label + ": " + sqlite3_errstr(rc));
  return {};
}

Status bind_value(sqlite3_stmt* statement, int index, size_t number, const nlohmann::json& value, HeldBindings* held) {
  const auto label = [&] { return "$" + std::to_string(number); };
  int rc = SQLITE_OK;
  switch (value.type()) {
    case nlohmann::json::value_t::null: rc = sqlite3_bind_null(statement, index); break;
    // Booleans become 1 or 0, since SQLite has no boolean type.
    case nlohmann::json::value_t::boolean: rc = sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0); break;
    case nlohmann::json::value_t::number_integer:
      rc = sqlite3_bind_int64(statement, index, value.get<int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned: {
      const auto unsigned_value = value.get<uint64_t>();
      // Unsigned JSON integers above INT64_MAX, such as 9223372036854775808, are refused instead
      // of wrapping to a negative number.
      if (unsigned_value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return fail("value for " + label() + " does not fit a 64-bit integer");
      }
      rc = sqlite3_bind_int64(statement, index, static_cast<int64_t>(unsigned_value));
      break;
    }
    case nlohmann::json::value_t::number_float: rc = sqlite3_bind_double(statement, index, value.get<double>()); break;
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // Bound without copying: the text lives in `values`, which the caller keeps alive while the
      // statement runs.
      rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    }
    case nlohmann::json::value_t::object: return bind_held(statement, index, label(), value, held);
    default:
      return fail("value for " + label() + " is " + std::string(value.type_name()) +
                  "; only strings, numbers, booleans and null can be bound");
  }
  if (rc != SQLITE_OK) return fail("cannot bind " + label() + ": " + sqlite3_errstr(rc));
  return {};
}

}  // namespace

Status bind_parameters(sqlite3_stmt* statement, const nlohmann::json& values, HeldBindings* held) {
  if (!values.is_array()) return fail("values must be an array");
  const int count = sqlite3_bind_parameter_count(statement);
  for (int index = 1; index <= count; ++index) {
    auto number = parameter_number(statement, index);
    if (!number) return fail(number.error());
    // With values [10, 20], $2 binds 20 and $3 is refused; a statement with no parameters binds
    // nothing and succeeds.
    if (*number > values.size()) {
      return fail("no value for $" + std::to_string(*number) + ": " + std::to_string(values.size()) +
                  " value(s) given");
    }
    if (auto bound = bind_value(statement, index, *number, values[*number - 1], held); !bound) {
      return bound;
    }
  }
  return {};
}

}  // namespace orvane::sql
