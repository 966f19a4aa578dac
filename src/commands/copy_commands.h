#pragma once
// TEMPORARY stand-in until the clipboard branch lands.
#include <cstdint>
#include <string>
#include "shell/result.h"
namespace orvane::commands {
Status copy_to_clipboard(const std::string& content, const std::string& content_type);
Status copy_image_to_clipboard(const std::string& content, uint64_t width, uint64_t height);
}
