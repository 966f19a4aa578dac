/*
 * Answers paths_exist. The arguments are checked and copied on the calling thread, then a worker
 * looks up each path and replies with a list of booleans, one for each input path and in the same
 * order.
 */
#include "app/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvane::app {
namespace {

shell::Json existence(const std::vector<std::string>& paths) {
  shell::Json answer = shell::Json::array();
  for (size_t i = 0; i < paths.size(); ++i) {
    std::error_code error;
    // A path we may not look at counts as gone: the card cannot vouch for it.
    const bool exists =
        i < kMostPathsLookedUp && !paths[i].empty() && std::filesystem::exists(paths[i], error) && !error;
    answer.push_back(exists);
  }
  return answer;
}

}  // namespace

bool dispatch_file_command(shell::Invocation& invocation) {
  if (invocation.command != "paths_exist") return false;
  const auto found = invocation.args.find("paths");
  std::vector<std::string> paths;
  const bool valid =
      found != invocation.args.end() && found->is_array() &&
      std::all_of(found->begin(), found->end(), [](const shell::Json& path) { return path.is_string(); });
  if (!valid) {
    invocation.reply(fail("invalid args `paths` for command `paths_exist`: expected an array of strings"));
    return true;
  }
  for (const auto& path : *found) paths.push_back(path.get<std::string>());
  // The task is noexcept, so every exception must be caught inside it; each catch still answers
  // the reply, so the page is not left without an answer.
  invocation.app->spawn([paths = std::move(paths), reply = std::move(invocation.reply)]() noexcept {
    try {
      reply(existence(paths));
    } catch (const std::exception& error) {
      reply(fail(std::string("paths_exist failed: ") + error.what()));
    } catch (...) {
      reply(fail("paths_exist failed"));
    }
  });
  return true;
}

}  // namespace orvane::app
