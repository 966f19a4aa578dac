// Database URLs as the page names them: "sqlite:NAME".
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.h"

namespace orvane::sql {

// The file the URL names inside `config_dir`. NAME must be a plain file name:
// a page must not reach outside the configuration directory.
Result<std::filesystem::path> database_file_for(const std::filesystem::path& config_dir, std::string_view url);

}  // namespace orvane::sql
