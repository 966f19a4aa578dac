// The page's two Syncthing commands: share the sync folder through the local
// Syncthing, and list the devices it knows with their connection state.
#pragma once

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "shell/command.h"
#include "shell/result.h"

namespace orvane::app {

struct SyncthingCommandBodies {
  std::function<Result<nlohmann::json>(const std::filesystem::path& folder)> share_folder;
  std::function<Result<nlohmann::json>(const std::filesystem::path& folder)> devices;
};

// The real bodies: the local Syncthing found through its own config.xml.
SyncthingCommandBodies default_syncthing_command_bodies();

// Recognises `add_sync_folder_to_syncthing` {folder: string} and
// `get_syncthing_devices` {folder?: string}; runs the body on the worker
// pool and answers its JSON or its error in words.
bool dispatch_syncthing_command(shell::Invocation& invocation, const SyncthingCommandBodies& bodies);

}  // namespace orvane::app
