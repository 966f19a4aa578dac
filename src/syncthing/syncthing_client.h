// The few REST calls Orvane makes to the local Syncthing: share the sync
// folder with the devices Syncthing knows, and say which are connected.
// Written against a transport so the decisions can be tested without a
// server; `local_rest_api` is the real one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "syncthing/gui_endpoint.h"
#include "syncthing/http_exchange.h"

namespace orvane::syncthing {

// The folder id Orvane gives its sync folder in Syncthing: the same on
// every device, so devices that each add it share it without a prompt.
inline constexpr std::string_view kFolderId = "orvane-sync";

using Transport =
    std::function<Result<HttpResponse>(std::string_view method, std::string_view target, std::string_view body)>;

struct RestApi {
  Transport send;
  std::string key_source;  // where the API key came from, for messages
};

// The REST API at `endpoint`, over a plain loopback connection.
RestApi local_rest_api(const GuiEndpoint& endpoint);

// {"this_device": {id, name}, "devices": [{id, name, connected, paused,
// address, shares_folder}], "folder": {id, path} or null}: every other
// device Syncthing knows, whether it is connected now, and whether the
// Syncthing folder at `folder` (if any) is shared with it.
Result<nlohmann::json> syncthing_devices(const RestApi& api, const std::filesystem::path& folder);

// Makes `folder` a Syncthing folder shared with every device Syncthing
// knows (id `kFolderId`, watched with a 1 s delay), or adds the missing
// devices to the folder already there. Answers {folder_id, path, added,
// devices}.
Result<nlohmann::json> share_sync_folder(const RestApi& api, const std::filesystem::path& folder);

}  // namespace orvane::syncthing
