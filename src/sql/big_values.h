// Whether a statement moved a big value (a screenshot's base64 text, a long
// text): its pages then fill the connection's page cache, where they are
// worth nothing once the statement is done.
#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

#include "sql/parameters.h"

namespace orvane::sql {

// From this size a value spans a few hundred overflow pages; the texts a
// search reads row after row are far below it.
inline constexpr std::size_t kBigValueBytes = std::size_t{1} << 20;

// True when `json` (bound values, or the rows of an answer) holds a string
// of kBigValueBytes or more, at any depth.
bool holds_big_value(const nlohmann::json& json);

// True when one of the held captures bound is that big.
bool holds_big_value(const HeldBindings& held);

}  // namespace orvane::sql
