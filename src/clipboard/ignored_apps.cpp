/*
 * Matches the application that owns the clipboard against the user's list of applications to
 * ignore, and reads and writes that list as a JSON array of strings. A list entry matches when,
 * once the whitespace around it is trimmed, it equals the owner's name or any of its aliases with
 * ASCII letter case ignored. IgnoredApps keeps the list behind a mutex, so replace and ignores may
 * be called from different threads, and each check sees the whole of one list.
 */
#include "clipboard/ignored_apps.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace orvane::clipboard {
namespace {

// The sizes are compared first. The cast to unsigned char keeps bytes above 127 from reaching
// tolower as negative values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

// An entry that trims to nothing matches nothing, not even an empty name. For example, " keepassxc
// " matches the name "KeePassXC".
bool is_listed(const OwnerApp& app, std::span<const std::string> listed) {
  return std::ranges::any_of(listed, [&](const std::string& entry) {
    const std::string_view name = trimmed(entry);
    if (name.empty()) return false;
    return same_name(name, app.name) ||
           std::ranges::any_of(app.aliases, [&](const std::string& alias) { return same_name(name, alias); });
  });
}

void IgnoredApps::replace(std::vector<std::string> names) {
  const std::lock_guard lock(mutex_);
  names_ = std::move(names);
}

bool IgnoredApps::ignores(const OwnerApp& app) const {
  const std::lock_guard lock(mutex_);
  return is_listed(app, names_);
}

Result<std::vector<std::string>> parse_ignored_apps(std::string_view stored) {
  // Parsing with exceptions off turns malformed text into a discarded value rather than a throw.
  const auto json = nlohmann::json::parse(stored, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return fail("the list of applications to ignore is not a JSON array");
  std::vector<std::string> names;
  for (const auto& entry : json) {
    // A single entry that is not a string rejects the whole list; no partial list is returned.
    if (!entry.is_string()) return fail("the list of applications to ignore holds something other than a name");
    names.push_back(entry.get<std::string>());
  }
  return names;
}

std::string ignored_apps_text(std::span<const std::string> names) {
  return nlohmann::json(std::vector<std::string>(names.begin(), names.end())).dump();
}

}  // namespace orvane::clipboard
