// `orvane`: the command line, and the launcher of the application. The
// subcommands run here without loading the toolkit; anything else becomes
// the application itself, `orvane-panel`, in this same process.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "app/app_config.h"
#include "cli/cli.h"
#include "cli/usage.h"
#include "platform/linux/instance_client.h"
#include "sync/sync_service.h"

namespace {

constexpr const char* kPanelBinary = "orvane-panel";

// Beside this program (the build, an install into one folder), or in the
// private folder of an install into a prefix.
std::filesystem::path panel_binary() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kPanelBinary;
  auto beside = self.parent_path() / kPanelBinary;
  if (std::filesystem::exists(beside, error)) return beside;
  return self.parent_path().parent_path() / "libexec" / "orvane" / kPanelBinary;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0));
  if (auto status = orvane::cli::run_cli(
          args, [] { return orvane::platform::connect_instance_link(std::string(orvane::app::kIdentifier)); },
          [] { return orvane::sync::open_system_keyring(); })) {
    return *status;
  }
  // Answered here, so they need no display and load no toolkit.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    fmt::print("{}", orvane::cli::kUsage);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    fmt::print("{} {}\n", orvane::app::kProductName, orvane::app::kVersion);
    return 0;
  }
  const auto panel = panel_binary();
  execv(panel.c_str(), argv);
  fmt::print(stderr, "orvane: cannot start {}: {}\n", panel.string(), std::strerror(errno));
  return 1;
}
