/*
 * Finds where the local Syncthing serves its REST API by reading its config.xml. config_candidates
 * lists the two places the file may be, find_gui_endpoint reads the first one that opens, and
 * parse_gui_endpoint pulls the gui element's attributes, API key and address out with plain string
 * searches rather than an XML parser. Each unsupported setting becomes an error message naming the
 * file.
 */
#include "syncthing/gui_endpoint.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace orvane::syncthing {
namespace {

// The text between `<tag>` and `</tag>` inside `scope`, unescaped; nullopt
// when the element is absent.
std::optional<std::string> element_text(std::string_view scope, std::string_view tag) {
  const std::string open = fmt::format("<{}>", tag);
  const std::string close = fmt::format("</{}>", tag);
  const auto start = scope.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const auto from = start + open.size();
  const auto end = scope.find(close, from);
  if (end == std::string_view::npos) return std::nullopt;
  std::string text(scope.substr(from, end - from));
  // The five predefined entities are all a config.xml writer produces.
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // "&amp;" comes last so "&amp;lt;" becomes "&lt;" and is not decoded twice; each search resumes
  // just past the inserted text.
  for (const auto& [entity, plain] : kEntities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + plain.size())) {
      text.replace(at, entity.size(), plain);
    }
  }
  // Surrounding whitespace is trimmed; a value of only whitespace gives an empty string, which the
  // callers treat like a missing one.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string{};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The value of `name="..."` in an element's start tag.
std::optional<std::string> attribute(std::string_view start_tag, std::string_view name) {
  // The leading space keeps a search for "tls" from matching the end of a longer attribute name.
  const std::string key = fmt::format(" {}=\"", name);
  const auto at = start_tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const auto from = at + key.size();
  const auto end = start_tag.find('"', from);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(start_tag.substr(from, end - from));
}

}  // namespace

std::string process_env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::filesystem::path> config_candidates(const EnvLookup& env) {
  const std::filesystem::path home = env("HOME");
  const auto base = [&](const char* variable, const char* fallback) -> std::filesystem::path {
    const std::string set = env(variable);
    // The XDG rules ignore a relative value.
    if (!set.empty() && set.front() == '/') return set;
    return home / fallback;
  };
  // Always exactly two paths, which find_gui_endpoint's error message indexes.
  return {base("XDG_CONFIG_HOME", ".config") / "syncthing" / "config.xml",
          base("XDG_STATE_HOME", ".local/state") / "syncthing" / "config.xml"};
}

Result<GuiEndpoint> parse_gui_endpoint(std::string_view xml, const std::filesystem::path& path) {
  const auto gui_start = xml.find("<gui");
  // Only the first "<gui" up to the next "</gui>" is looked at; its start tag is the text up to
  // the first '>'.
  const auto gui_end = xml.find("</gui>", gui_start == std::string_view::npos ? 0 : gui_start);
  if (gui_start == std::string_view::npos || gui_end == std::string_view::npos) {
    return fail(fmt::format("no GUI settings found in {}", path.string()));
  }
  const std::string_view gui = xml.substr(gui_start, gui_end - gui_start);
  const std::string_view start_tag = gui.substr(0, gui.find('>'));
  // An absent attribute compares unequal to a string, so the GUI counts as enabled and plain HTTP
  // unless these attributes say otherwise.
  if (attribute(start_tag, "enabled") == "false") {
    return fail(fmt::format("Syncthing's GUI and REST API are turned off in {}", path.string()));
  }
  if (attribute(start_tag, "tls") == "true") {
    return fail(
        fmt::format("Syncthing's GUI uses HTTPS ({}), which Orvane does not speak yet: turn off "
                    "\"Use HTTPS for GUI\" in Syncthing's settings",
                    path.string()));
  }
  const auto key = element_text(gui, "apikey");
  if (!key || key->empty()) return fail(fmt::format("no API key found in {}", path.string()));
  const auto address = element_text(gui, "address");
  if (!address || address->empty()) return fail(fmt::format("no GUI address found in {}", path.string()));

  std::string_view rest = *address;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (rest.starts_with(scheme)) rest.remove_prefix(scheme.size());
  }
  if (rest.starts_with("unix")) {
    return fail(
        fmt::format("Syncthing's GUI listens on a Unix socket ({}), which Orvane does not use yet: "
                    "give it an address like 127.0.0.1:8384",
                    path.string()));
  }
  std::string host;
  std::string_view port_text;
  // A bracketed IPv6 address must be followed by ":port": "[::1]:8384" gives host "::1" and port
  // text "8384".
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":") {
      return fail(fmt::format("cannot read the GUI address \"{}\" in {}", *address, path.string()));
    }
    host = std::string(rest.substr(1, close - 1));
    port_text = rest.substr(close + 2);
  } else {
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      return fail(fmt::format("cannot read the GUI address \"{}\" in {}", *address, path.string()));
    }
    host = std::string(rest.substr(0, colon));
    port_text = rest.substr(colon + 1);
  }
  while (!port_text.empty() && port_text.back() == '/') port_text.remove_suffix(1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // The whole port text must be digits forming 1 to 65535; an empty text fails from_chars.
  if (error != std::errc{} || end != port_text.data() + port_text.size() || port == 0 || port > 65535) {
    return fail(fmt::format("cannot read the GUI address \"{}\" in {}", *address, path.string()));
  }
  // A GUI listening on every address is reached on loopback.
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::") host = "::1";
  return GuiEndpoint{.host = host, .port = static_cast<uint16_t>(port), .api_key = *key, .config_path = path};
}

Result<GuiEndpoint> find_gui_endpoint(const EnvLookup& env) {
  const auto candidates = config_candidates(env);
  for (const auto& path : candidates) {
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    // The first file that opens decides: a parse error in it is returned and the second candidate
    // is not tried.
    return parse_gui_endpoint(text.str(), path);
  }
  return fail(
      fmt::format("no Syncthing configuration found (looked for {} and {}): is Syncthing installed and "
                  "started once?",
                  candidates[0].string(), candidates[1].string()));
}

}  // namespace orvane::syncthing
