#include "sql/config_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orvane::sql {
namespace {

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path home_dir() {
  if (const char* home = non_empty_env("HOME")) return home;
  // No HOME (a service or a stripped environment): ask the password database.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

}  // namespace

std::filesystem::path default_config_dir() {
  if (const char* dir = non_empty_env("ORVANE_CONFIG_DIR")) return dir;
  // Relative XDG paths are to be ignored, so a stray value cannot make the
  // database follow the current directory around.
  if (const char* xdg = non_empty_env("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / kAppIdentifier;
  }
  return home_dir() / ".config" / kAppIdentifier;
}

Status ensure_private_directory(const std::filesystem::path& dir) {
  if (dir.empty()) return fail("configuration directory is empty");
  std::filesystem::path partial;
  for (const auto& part : dir.lexically_normal()) {
    partial /= part;
    if (part.empty() || part == partial.root_path()) continue;
    if (::mkdir(partial.c_str(), 0700) == 0) {
      // The umask may have narrowed the mode; never let it stay wider either.
      ::chmod(partial.c_str(), 0700);
      continue;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return fail(
        "cannot create configuration directory " + partial.string() + ": " +
        (error == EEXIST ? std::string("a file of that name is in the way") : std::string(std::strerror(error))));
  }
  return {};
}

}  // namespace orvane::sql
