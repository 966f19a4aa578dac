/*
 * Each reader first finds the key, failing with a message that names the key and the command when
 * it is absent. It then checks the JSON type and converts the value, or fails with a message that
 * names the expected type and the type found.
 */
#include "app/arguments.h"

#include <fmt/format.h>

namespace orvane::app {
namespace {

Result<const nlohmann::json*> find(const nlohmann::json& args, std::string_view key, std::string_view command) {
  const auto it = args.find(key);
  if (it == args.end()) {
    return fail(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key, command,
                            command, key));
  }
  // This points into args, so it stays valid only while args lives unchanged; each reader
  // dereferences it at once.
  return &*it;
}

std::string wrong_type(std::string_view key, std::string_view command, std::string_view expected,
                       const nlohmann::json& value) {
  return fmt::format("invalid args `{}` for command `{}`: expected {}, found {}", key, command, expected,
                     value.type_name());
}

}  // namespace

Result<std::string> string_argument(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto value = find(args, key, command);
  if (!value) return fail(value.error());
  if (!(*value)->is_string()) return fail(wrong_type(key, command, "a string", **value));
  return (*value)->get<std::string>();
}

Result<uint64_t> unsigned_argument(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto value = find(args, key, command);
  if (!value) return fail(value.error());
  const nlohmann::json& v = **value;
  // The parser keeps "1.0" as a float and "-1" as a signed integer, so only
  // unsigned integers written without a point pass.
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  // A signed value of zero or more, as a JSON built from a C++ int holds, is accepted too; -1
  // fails this test and falls through to the error.
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return fail(wrong_type(key, command, "a non-negative integer (u64)", v));
}

Result<bool> bool_argument(const nlohmann::json& args, std::string_view key, std::string_view command) {
  auto value = find(args, key, command);
  if (!value) return fail(value.error());
  if (!(*value)->is_boolean()) return fail(wrong_type(key, command, "a boolean", **value));
  return (*value)->get<bool>();
}

}  // namespace orvane::app
