/*
 * Turns a page's "sqlite:NAME" URL into an absolute path inside the configuration directory,
 * refusing any other scheme and any name that could reach outside it.
 */
#include "sql/database_url.h"

#include <string>

namespace orvane::sql {

Result<std::filesystem::path> database_file_for(const std::filesystem::path& config_dir, std::string_view url) {
  constexpr std::string_view kScheme = "sqlite:";
  if (!url.starts_with(kScheme)) {
    return fail("unsupported database URL \"" + std::string(url) + "\": expected sqlite:NAME");
  }
  const std::string_view name = url.substr(kScheme.size());
  // Refuses empty, "." and ".." names and any slash or NUL byte, so "sqlite:a/b" fails while
  // "sqlite:orvane.db" resolves to config_dir/orvane.db.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return fail("invalid database name in \"" + std::string(url) + "\": expected a plain file name");
  }
  // Absolute, so that SQLite never reads the name as a "file:" URI.
  std::error_code error;
  auto file = std::filesystem::absolute(config_dir / std::filesystem::path(std::string(name)), error);
  if (error) return fail("cannot resolve the configuration directory: " + error.message());
  return file;
}

}  // namespace orvane::sql
