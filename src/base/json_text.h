// Serialising bridge answers for the page. An answer of history rows can hold
// a hundred megabytes of image base64; nlohmann's dump() inspects every byte
// through its UTF-8 decoder (about 55 MB/s here), which made serialising the
// dominant cost of a listing.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::base {

// The same text as value.dump() (compact, keys in the object's order, non-ASCII
// kept as UTF-8), written with a bulk copy of every run of string bytes that
// needs no escape. Invalid UTF-8 is replaced by U+FFFD instead of throwing.
std::string to_json_text(const nlohmann::json& value);

// Appends `text` as a JSON string, quotes included, by the same rules.
void append_json_string(std::string& out, std::string_view text);

}  // namespace orvane::base
