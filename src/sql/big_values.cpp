/*
 * Looks for a string of kBigValueBytes or more, at any depth of arrays and object values, or among
 * the capture contents a statement bound.
 */
#include "sql/big_values.h"

#include <algorithm>

namespace orvane::sql {

bool holds_big_value(const nlohmann::json& json) {
  if (json.is_string()) return json.get_ref<const std::string&>().size() >= kBigValueBytes;
  if (json.is_array() || json.is_object()) {
    return std::any_of(json.begin(), json.end(), [](const nlohmann::json& item) { return holds_big_value(item); });
  }
  return false;
}

bool holds_big_value(const HeldBindings& held) {
  // A hash bound without content counts as small.
  return std::any_of(held.used.begin(), held.used.end(),
                     [](const auto& bound) { return bound.second && bound.second->size() >= kBigValueBytes; });
}

}  // namespace orvane::sql
