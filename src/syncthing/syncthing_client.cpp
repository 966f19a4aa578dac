/*
 * Talks to a local Syncthing through the send function held in a RestApi. call turns each HTTP
 * answer into parsed JSON or a worded error, read_known fetches this device's id and the
 * configured devices and folders, and the two public functions build on those. Folder paths are
 * compared after expanding a leading ~ against HOME and normalising, so Syncthing's "~/Sync/" and
 * an absolute path can match. syncthing_devices only reads, while share_sync_folder POSTs a folder
 * entry only when it adds the folder or appends a device id.
 */
#include "syncthing/syncthing_client.h"

#include <algorithm>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "syncthing/loopback_http.h"

namespace orvane::syncthing {
namespace {

using nlohmann::json;

// Any 401 or 403 is reported as a refused key and names where the key came from. Other statuses
// outside 200–299 quote up to 200 bytes of the body, with trailing newlines trimmed. An empty 2xx
// body yields JSON null rather than a parse error.
Result<json> call(const RestApi& api, std::string_view method, std::string_view target, const json& body = nullptr) {
  // A null body is sent as an empty string, so GETs carry no payload.
  auto response = api.send(method, target, body.is_null() ? std::string() : body.dump());
  if (!response) return fail(response.error());
  if (response->status == 401 || response->status == 403) {
    return fail(fmt::format("Syncthing refused the API key found in {}", api.key_source));
  }
  if (response->status < 200 || response->status > 299) {
    std::string said = response->body.substr(0, 200);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    return fail(fmt::format("Syncthing answered {} to {} {}{}{}", response->status, method, target,
                            said.empty() ? "" : ": ", said));
  }
  if (response->body.empty()) return json(nullptr);
  // Parsing without exceptions returns a discarded value on bad input, which the next line checks.
  json parsed = json::parse(response->body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail(fmt::format("Syncthing's answer to {} {} is not JSON", method, target));
  return parsed;
}

// A folder path as Syncthing may write it ("~/Sync/") next to ours.
std::filesystem::path comparable(std::string_view path, const std::string& home) {
  // Only a bare ~ or a ~/ prefix is expanded; a ~user form is left as given. With HOME=/home/a,
  // "~/Sync/" becomes /home/a/Sync/.
  std::filesystem::path p(path);
  if (path == "~" || path.starts_with("~/"))
    p = std::filesystem::path(home) / std::string(path.substr(path == "~" ? 1 : 2));
  std::error_code ignored;
  // weakly_canonical resolves the existing part of the path. If it fails, the unresolved path is
  // kept, and lexically_normal folds . and .. in either case.
  auto canonical = std::filesystem::weakly_canonical(p, ignored);
  p = (ignored ? p : canonical).lexically_normal();
  // Trailing slashes are dropped except for a lone "/", so "/home/a/Sync/" and "/home/a/Sync"
  // compare equal.
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A missing key and a non-string value both read as an empty string.
std::string string_field(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// This device's id, plus the raw device and folder arrays from Syncthing's configuration.
struct Known {
  std::string my_id;
  json devices;  // /rest/config/devices
  json folders;  // /rest/config/folders
};

// Three GETs in order, and the first failure is returned unchanged. myID is empty when absent;
// only the two configuration answers are checked to be arrays.
Result<Known> read_known(const RestApi& api) {
  auto status = call(api, "GET", "/rest/system/status");
  if (!status) return fail(status.error());
  auto devices = call(api, "GET", "/rest/config/devices");
  if (!devices) return fail(devices.error());
  auto folders = call(api, "GET", "/rest/config/folders");
  if (!folders) return fail(folders.error());
  if (!devices->is_array() || !folders->is_array()) return fail("Syncthing's configuration answer is not a list");
  return Known{string_field(*status, "myID"), std::move(*devices), std::move(*folders)};
}

// The Syncthing folder whose path is `folder`, or null.
const json* folder_at(const json& folders, const std::filesystem::path& folder) {
  // HOME is read on each lookup, and the same value is used for both sides of the comparison.
  const std::string home = process_env("HOME");
  const auto wanted = comparable(folder.string(), home);
  // The first folder whose path matches wins.
  for (const auto& f : folders) {
    if (comparable(string_field(f, "path"), home) == wanted) return &f;
  }
  return nullptr;
}

// An entry without a string deviceID adds an empty id to the set.
std::set<std::string> folder_device_ids(const json& folder) {
  std::set<std::string> ids;
  if (const auto d = folder.find("devices"); d != folder.end() && d->is_array()) {
    for (const auto& device : *d) ids.insert(string_field(device, "deviceID"));
  }
  return ids;
}

}  // namespace

// Each call opens one loopback exchange, sending a request built from the endpoint's host and API
// key. Parse errors are prefixed with host:port; exchange errors pass through unchanged. The
// lambda captures the endpoint by value, so the RestApi does not depend on the argument staying
// alive.
RestApi local_rest_api(const GuiEndpoint& endpoint) {
  return {
      .send = [endpoint](std::string_view method, std::string_view target,
                         std::string_view body) -> Result<HttpResponse> {
        auto raw = exchange_bytes(endpoint.host, endpoint.port,
                                  format_request(method, target, endpoint.host, endpoint.api_key, body));
        if (!raw) return fail(raw.error());
        auto parsed = parse_response(*raw);
        if (!parsed) return fail(fmt::format("Syncthing at {}:{}: {}", endpoint.host, endpoint.port, parsed.error()));
        return parsed;
      },
      .key_source = endpoint.config_path.string(),
  };
}

Result<json> syncthing_devices(const RestApi& api, const std::filesystem::path& folder) {
  auto known = read_known(api);
  if (!known) return fail(known.error());
  auto connections = call(api, "GET", "/rest/system/connections");
  if (!connections) return fail(connections.error());
  // When the answer has no connections key, every device reads as not connected, with no address
  // and no live pause.
  const json& links = connections->contains("connections") ? (*connections)["connections"] : json::object();

  // An empty folder path skips the lookup, so "folder" stays null and shares_folder is false for
  // every device.
  const json* shared = folder.empty() ? nullptr : folder_at(known->folders, folder);
  const auto shared_with = shared ? folder_device_ids(*shared) : std::set<std::string>{};
  json answer = {
      {"this_device", {{"id", known->my_id}, {"name", ""}}}, {"devices", json::array()}, {"folder", nullptr}};
  for (const auto& device : known->devices) {
    const std::string id = string_field(device, "deviceID");
    // This device is listed among the configured devices too. It only supplies this_device's name
    // and is left out of "devices".
    if (id == known->my_id) {
      answer["this_device"]["name"] = string_field(device, "name");
      continue;
    }
    // Connection entries are keyed by device id; a device with no entry gets the defaults.
    const json link = links.contains(id) ? links[id] : json::object();
    // A device counts as paused when either its configuration or its live connection says so.
    answer["devices"].push_back({
        {"id", id},
        {"name", string_field(device, "name")},
        {"connected", link.value("connected", false)},
        {"paused", device.value("paused", false) || link.value("paused", false)},
        {"address", link.value("address", std::string())},
        {"shares_folder", shared_with.contains(id)},
    });
  }
  if (shared) answer["folder"] = {{"id", string_field(*shared, "id")}, {"path", string_field(*shared, "path")}};
  return answer;
}

// Fails before any request when the path is empty or relative.
Result<json> share_sync_folder(const RestApi& api, const std::filesystem::path& folder) {
  if (folder.empty() || !folder.is_absolute()) {
    return fail("set up sync with a folder first: Syncthing needs the folder's full path");
  }
  auto known = read_known(api);
  if (!known) return fail(known.error());

  json target;
  bool added = false;
  // A folder already at this path is reused, whatever its id.
  if (const json* existing = folder_at(known->folders, folder)) {
    target = *existing;
  } else {
    // Otherwise kFolderId must be free: a folder at another path under that id is refused rather
    // than overwritten.
    for (const auto& f : known->folders) {
      if (string_field(f, "id") == kFolderId) {
        return fail(fmt::format("Syncthing already shares another folder as \"{}\" ({}); Orvane's sync folder is {}",
                                kFolderId, string_field(f, "path"), folder.string()));
      }
    }
    // Syncthing fills in its defaults for whatever is not given.
    target = {{"id", kFolderId},          {"label", "Orvane sync"}, {"path", folder.string()}, {"type", "sendreceive"},
              {"fsWatcherEnabled", true}, {"fsWatcherDelayS", 1},   {"devices", json::array()}};
    added = true;
  }
  // The devices already listed keep their entries (an untrusted device's
  // password, say); the missing ones are appended.
  auto ids = folder_device_ids(target);
  // A newly built folder is always posted, even when no device id gets appended.
  bool changed = added;
  // This device comes first, then every configured device. Repeats and empty ids are skipped by
  // the next loop.
  std::vector<std::string> wanted{known->my_id};
  for (const auto& device : known->devices) wanted.push_back(string_field(device, "deviceID"));
  for (const auto& id : wanted) {
    if (id.empty() || ids.contains(id)) continue;
    ids.insert(id);
    target["devices"].push_back({{"deviceID", id}});
    changed = true;
  }
  if (changed) {
    // Only a new folder, or one with appended devices, is posted; the whole folder object is sent.
    if (auto posted = call(api, "POST", "/rest/config/folders", target); !posted) return fail(posted.error());
  }
  json shared_with = json::array();
  // Lists every id in the set except this device's, in the set's sorted order, including ids that
  // were already present.
  for (const auto& id : ids) {
    if (id != known->my_id) shared_with.push_back(id);
  }
  return json{{"folder_id", string_field(target, "id")},
              {"path", string_field(target, "path")},
              {"added", added},
              {"devices", shared_with}};
}

}  // namespace orvane::syncthing
