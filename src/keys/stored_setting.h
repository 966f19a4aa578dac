// Reads one row of the page's settings table at start, before the page has
// loaded, without creating or migrating anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::keys {

// The value of `key` in the database in `dir` (settings/settings_store.h), or
// nothing when the file, the table or the row is missing or cannot be read
// (a first start).
std::optional<std::string> read_stored_setting(const std::filesystem::path& dir, std::string_view key);

}  // namespace orvane::keys
