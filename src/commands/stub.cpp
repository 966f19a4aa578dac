// TEMPORARY stand-in until the clipboard branch lands.
#include "commands/copy_commands.h"
namespace orvane::commands {
Status copy_to_clipboard(const std::string&, const std::string&) { return fail("not yet"); }
Status copy_image_to_clipboard(const std::string&, uint64_t, uint64_t) { return fail("not yet"); }
}
