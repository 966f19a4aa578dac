// Fingerprint of a migration script, stored beside the version that ran it.
#pragma once

#include <string>
#include <string_view>

namespace orvane::sql {

// SHA-256 of the script's bytes, as raw digest bytes (32).
std::string script_checksum(std::string_view script);

}  // namespace orvane::sql
