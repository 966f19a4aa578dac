// The command line: `orvane list`, `orvane add` and the other subcommands
// that scripts and launchers use. Read commands touch only the database
// file, so they start fast and work whether or not Orvane runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "shell/instance_link.h"
#include "sync/key_store.h"

namespace orvane::cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kNoSuchEntry = 1;  // also any other failure
inline constexpr int kUsageError = 2;
inline constexpr int kNotRunning = 3;

// Made only by the commands that need the running instance.
using LinkFactory = std::function<std::unique_ptr<shell::InstanceLink>()>;

// Runs a subcommand and answers its exit status; nothing when the arguments
// name no subcommand (the application itself starts). `args` excludes the
// program name.
// `keyring` opens the user's keyring for the sync key (none: a file).
std::optional<int> run_cli(std::span<char* const> args, const LinkFactory& link,
                           const sync::KeyringOpener& keyring = {});

}  // namespace orvane::cli
