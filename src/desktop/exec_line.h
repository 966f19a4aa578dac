// The Exec value of a desktop entry that starts one program, by the Desktop
// Entry rules, for any path: quoted when it holds more than plain path
// characters; `"`, `` ` ``, `$` and `\` escaped inside the quotes; then the
// string value's own escapes (`\\`, `\t`, `\n`, `\r`); `%` doubled.
//
// A path holding `%` starts through `env`: GLib looks the program up in the
// raw value before expanding `%%`, so it would look for a name with two
// percent signs and refuse the entry; `env` is found, and receives the path
// expanded.
//
// The install rules write the same value with the same rules in CMake
// (data/desktop_exec.cmake); tests check both with desktop-file-validate and
// with GLib launching the entry.
#pragma once

#include <filesystem>
#include <string>

namespace orvane::desktop {

std::string desktop_exec_value(const std::filesystem::path& program);

}  // namespace orvane::desktop
