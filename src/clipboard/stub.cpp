// TEMPORARY stand-in until the clipboard branch lands.
#include "clipboard/monitor_start.h"
namespace orvane::clipboard {
void start_clipboard_monitor(shell::AppHandle, std::shared_ptr<Clipboard>) {}
Result<std::shared_ptr<Clipboard>> open_system_clipboard() { return fail("no clipboard yet"); }
}
