/*
 * Turns the page's two Syncthing commands into worker-pool jobs. dispatch_syncthing_command checks
 * the command name and the `folder` argument, which is optional for the device list and required
 * for sharing, and answers argument mistakes at once. It then hands the chosen body to
 * answer_json, which moves the reply into a spawned task and turns any exception into a failure. A
 * failure is logged only when it differs from the last one logged for that command. The default
 * bodies each look up the local Syncthing GUI endpoint first and fail with its error when none is
 * found.
 */
#include "app/syncthing_commands.h"

#include <exception>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "diagnostics/debug_log.h"
#include "syncthing/gui_endpoint.h"
#include "syncthing/syncthing_client.h"

namespace orvane::app {
namespace {

using Body = std::function<Result<nlohmann::json>(const std::filesystem::path&)>;

// Whether a failure is news: the open Sync section asks for the devices every
// few seconds, and "Syncthing is not running" once is enough in the log.
bool worth_saying(const std::string& command, const std::string& error) {
  // Static state shared by every worker thread, so every read and write of `last` happens under
  // this lock.
  static std::mutex mutex;
  static std::map<std::string, std::string> last;
  const std::lock_guard lock(mutex);
  // operator[] makes an empty entry the first time a command is seen, so a command's first
  // non-empty error is always reported.
  auto& said = last[command];
  if (said == error) return false;
  said = error;
  return true;
}

// Runs the body on a worker; a failure is also written to stderr and the
// debug log, as the page may be closed when it comes.
void answer_json(shell::Invocation& invocation, const Body& body, std::filesystem::path folder) {
  // The reply is moved out of the invocation into the task; after spawn, the invocation's reply
  // must not be called again.
  invocation.app->spawn(
      [body, folder = std::move(folder), reply = std::move(invocation.reply), command = invocation.command] {
        Result<nlohmann::json> outcome = fail("internal error");
        try {
          outcome = body(folder);
        } catch (const std::exception& e) {
          outcome = fail(e.what());
        } catch (...) {
          outcome = fail("internal error");
        }
        if (!outcome && worth_saying(command, outcome.error())) {
          const std::string line = fmt::format("syncthing: {} failed: {}", command, outcome.error());
          fmt::print(stderr, "orvane: {}\n", line);
          diagnostics::debug_log(line);
        }
        // A success clears the remembered error, so the same failure returning after a success is
        // logged again.
        if (outcome) worth_saying(command, "");
        reply(std::move(outcome));
      });
}

}  // namespace

SyncthingCommandBodies default_syncthing_command_bodies() {
  // Wraps a syncthing call taking (api, folder) into a Body; the endpoint is looked up on every
  // call, so a Syncthing started after the application is still found.
  const auto with_api = [](auto call) {
    return [call](const std::filesystem::path& folder) -> Result<nlohmann::json> {
      auto endpoint = syncthing::find_gui_endpoint();
      if (!endpoint) return fail(endpoint.error());
      return call(syncthing::local_rest_api(*endpoint), folder);
    };
  };
  return {
      .share_folder = with_api(syncthing::share_sync_folder),
      .devices = with_api(syncthing::syncthing_devices),
  };
}

bool dispatch_syncthing_command(shell::Invocation& invocation, const SyncthingCommandBodies& bodies) {
  const bool share = invocation.command == "add_sync_folder_to_syncthing";
  // Any other command is left to other dispatchers by answering false.
  if (!share && invocation.command != "get_syncthing_devices") return false;
  std::filesystem::path folder;
  // A null `folder` counts as absent: allowed for the device list, an error for sharing.
  if (const auto found = invocation.args.find("folder"); found != invocation.args.end() && !found->is_null()) {
    if (!found->is_string()) {
      invocation.reply(
          fail(fmt::format("invalid args `folder` for command `{}`: expected a string", invocation.command)));
      return true;
    }
    folder = found->get<std::string>();
  } else if (share) {
    invocation.reply(fail(fmt::format("invalid args `folder` for command `{}`: command {} missing required key folder",
                                      invocation.command, invocation.command)));
    return true;
  }
  // For get_syncthing_devices with no folder, the body receives an empty path.
  answer_json(invocation, share ? bodies.share_folder : bodies.devices, std::move(folder));
  return true;
}

}  // namespace orvane::app
