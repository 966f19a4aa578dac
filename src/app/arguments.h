// Reading a command's arguments by key, with the JSON type rules the page
// and the core agree on. Errors name the key and the command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace orvane::app {

Result<std::string> string_argument(const nlohmann::json& args, std::string_view key, std::string_view command);

// A JSON integer from 0 to 2^64 - 1. Negative numbers, numbers with a
// fractional part or a decimal point, and non-numbers are refused.
Result<uint64_t> unsigned_argument(const nlohmann::json& args, std::string_view key, std::string_view command);

// A JSON true or false; anything else (0, "true", null) is refused.
Result<bool> bool_argument(const nlohmann::json& args, std::string_view key, std::string_view command);

}  // namespace orvane::app
