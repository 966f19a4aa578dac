// Where the local Syncthing answers its REST API, read from its own
// configuration file (the GUI address and the API key).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace orvane::syncthing {

struct GuiEndpoint {
  std::string host;  // a name or numeric address to connect to
  uint16_t port = 0;
  std::string api_key;
  std::filesystem::path config_path;  // named in error messages
};

// Reads an environment variable; empty when unset.
using EnvLookup = std::function<std::string(const char*)>;
std::string process_env(const char* name);

// Where Syncthing keeps config.xml, in the order it is looked for: the
// configuration dir (1.19 and older), then the state dir (newer releases).
std::vector<std::filesystem::path> config_candidates(const EnvLookup& env);

// The GUI address and API key in the text of a config.xml.
Result<GuiEndpoint> parse_gui_endpoint(std::string_view config_xml, const std::filesystem::path& path);

// Finds and reads the first configuration that exists.
Result<GuiEndpoint> find_gui_endpoint(const EnvLookup& env = process_env);

}  // namespace orvane::syncthing
