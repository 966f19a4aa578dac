#pragma once
// TEMPORARY stand-in until the clipboard branch lands.
#include <memory>
#include "clipboard/clipboard.h"
#include "shell/app.h"
namespace orvane::clipboard {
void start_clipboard_monitor(shell::AppHandle app, std::shared_ptr<Clipboard> clipboard);
}
