/*
 * Builds the plain text the portal expects. `portal_trigger` turns an accelerator's modifier bits
 * and key into a trigger string, and `request_path` and `session_path` give the object path where
 * a Request or Session made with a given token will appear, derived from the connection's unique
 * name.
 */
#include "platform/linux/portal/portal_names.h"

namespace orvane::portal {
namespace {

std::string sender_part(std::string_view unique_name) {
  // Only one leading colon is removed; any other colon stays as it is.
  if (unique_name.starts_with(':')) unique_name.remove_prefix(1);
  std::string out(unique_name);
  for (char& c : out) {
    if (c == '.') c = '_';
  }
  return out;
}

}  // namespace

std::string portal_trigger(const shell::Accelerator& combination) {
  std::string out;
  const auto add = [&](uint32_t bit, std::string_view name) {
    if (combination.modifiers & bit) {
      out += name;
      out += '+';
    }
  };
  // Modifiers are always written in this fixed order, whatever bits are set. For example, Shift
  // with Ctrl and key v gives "CTRL+SHIFT+v", and no modifiers gives the key alone.
  add(shell::kModCtrl, "CTRL");
  add(shell::kModAlt, "ALT");
  add(shell::kModShift, "SHIFT");
  add(shell::kModSuper, "LOGO");
  return out + combination.key;
}

std::string request_path(std::string_view unique_name, std::string_view token) {
  return std::string(kPortalPath) + "/request/" + sender_part(unique_name) + "/" + std::string(token);
}

std::string session_path(std::string_view unique_name, std::string_view token) {
  return std::string(kPortalPath) + "/session/" + sender_part(unique_name) + "/" + std::string(token);
}

}  // namespace orvane::portal
