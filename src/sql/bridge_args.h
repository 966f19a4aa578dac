// Checking the page's argument objects before any command body runs.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace orvane::sql {

// The string under `key`; an error naming the key when it is absent or not
// a string.
Result<std::string> required_string(const nlohmann::json& args, const char* key);

// The array under "values": an empty array when absent or null, an error
// when it is anything else. Points into `args`, which must outlive it.
Result<const nlohmann::json*> values_of(const nlohmann::json& args);

}  // namespace orvane::sql
