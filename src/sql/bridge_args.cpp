/*
 * Checks the page's argument object before a command body runs. required_string reads one string
 * field and values_of reads the optional "values" array; each returns an error naming the key and
 * the JSON type found instead.
 */
#include "sql/bridge_args.h"

namespace orvane::sql {

Result<std::string> required_string(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return fail("arguments must be an object");
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return fail(std::string("missing argument ") + key);
  if (!found->is_string()) {
    return fail(std::string("argument ") + key + " must be a string, not " + found->type_name());
  }
  return found->get<std::string>();
}

Result<const nlohmann::json*> values_of(const nlohmann::json& args) {
  // Static, so the pointer returned for an absent or null "values" stays valid after the call
  // returns.
  static const nlohmann::json kNoValues = nlohmann::json::array();
  if (!args.is_object()) return fail("arguments must be an object");
  const auto found = args.find("values");
  if (found == args.end() || found->is_null()) return &kNoValues;
  if (!found->is_array()) {
    return fail(std::string("argument values must be an array, not ") + found->type_name());
  }
  return &*found;
}

}  // namespace orvane::sql
