/*
 * Holds the help texts: kUsage, printed whole, and one longer text per command that command_help
 * finds by exact name. All are string literals with static storage, so the views handed out stay
 * valid for the whole run.
 */
#include "cli/usage.h"

#include <array>
#include <utility>

namespace orvane::cli {

// Defined here once and declared extern in the header. Columns are aligned by hand with spaces, so
// a longer command line needs the others shifted. A new command also needs a row in kCommandHelp,
// or command_help returns nothing for it. The rofi line depends on list's output: cut -f1 keeps
// the ID before the tab, and xargs -r runs nothing when no line was picked.
const std::string_view kUsage =
    "Usage: orvane [COMMAND [ARGUMENT...]]\n"
    "A clipboard manager that lives in the tray. Without a command, starts Orvane.\n"
    "\n"
    "Commands:\n"
    "  list [--limit N] [--query Q] [--json]  the history, pinned first, newest first\n"
    "  get ID [--output FILE]                 an entry's whole content (an image as PNG)\n"
    "  copy ID                                put an entry on the clipboard (Orvane must run)\n"
    "  add [--image | --lines]                add standard input to the history\n"
    "  pin ID, unpin ID                       keep an entry, or let it age out again\n"
    "  delete ID                              remove an entry\n"
    "  pause, resume                          stop or restart capturing the clipboard\n"
    "  toggle                                 show or hide the panel (as --toggle)\n"
    "  sync setup --folder DIR [--name NAME]  sync through a folder (passphrase on stdin)\n"
    "  sync status [--json]                   the sync folder, the devices seen, the last error\n"
    "  help [COMMAND]                         say more about a command\n"
    "\n"
    "Options:\n"
    "  --toggle       show or hide the panel of the running Orvane\n"
    "  --automation   let WebDriver drive the panel's page (for tests)\n"
    "  --version      print the version and exit\n"
    "  --help         print this help and exit\n"
    "\n"
    "Exit status: 0 done, 1 no such entry or another failure, 2 wrong usage,\n"
    "3 Orvane is not running (for the commands that need it).\n"
    "Pick an entry with rofi and copy it:\n"
    "  orvane list | rofi -dmenu | cut -f1 | xargs -r orvane copy\n";

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kCommandHelp{{
    {"list",
     "Usage: orvane list [--limit N] [--query Q] [--json]\n"
     "Prints the history as the panel orders it: pinned entries first, then newest first.\n"
     "Each line is the entry's ID, a tab, and its text (at most 200 characters) on one line,\n"
     "with backslash, line feed, carriage return, tab and other control characters written\n"
     "as \\\\ \\n \\r \\t \\xHH. An image reads [image W×H].\n"
     "  --limit N   at most N entries\n"
     "  --query Q   only texts that contain Q (letter case ignored for ASCII letters)\n"
     "  --json      an array of objects: id, content_type, content (texts only), preview,\n"
     "              content_hash, is_pinned, created_at, and width and height of images\n"
     "Reads the database read-only; works whether or not Orvane runs.\n"},
    {"get",
     "Usage: orvane get ID [--output FILE]\n"
     "Writes the entry's whole content to standard output, or to FILE: a text as it was\n"
     "copied, an image as PNG bytes. Exit status 1 when there is no such entry.\n"},
    {"copy",
     "Usage: orvane copy ID\n"
     "Puts the entry on the clipboard through the running Orvane, which owns the clipboard\n"
     "from then on, and moves the entry to the top of the history. Exit status 3 when Orvane\n"
     "is not running, 1 when there is no such entry.\n"},
    {"add",
     "Usage: orvane add [--image | --lines]\n"
     "Adds standard input to the history as a copy would (the same entry moves to the top\n"
     "instead of being added twice; the history is trimmed to its limit). The clipboard is\n"
     "not touched. Prints the new entry's ID.\n"
     "  (none)     the input is one UTF-8 text\n"
     "  --image    the input is a PNG image\n"
     "  --lines    each line of the input is a text of its own\n"},
    {"pin", "Usage: orvane pin ID\nKeeps the entry at the top and out of trimming.\n"},
    {"unpin", "Usage: orvane unpin ID\nLets a pinned entry age out like the others again.\n"},
    {"delete", "Usage: orvane delete ID\nRemoves the entry from the history.\n"},
    {"pause",
     "Usage: orvane pause\n"
     "Stops capturing the clipboard, as \"Pause capture\" in the tray menu does; the pause is\n"
     "kept across restarts. Without a running Orvane it is stored for the next start.\n"},
    {"resume",
     "Usage: orvane resume\n"
     "Captures the clipboard again. What was copied while paused is not captured.\n"},
    {"toggle",
     "Usage: orvane toggle\nShows or hides the panel of the running Orvane (exit status 3 when none runs).\n"},
    {"sync",
     "Usage: orvane sync setup --folder DIR [--name NAME]\n"
     "       orvane sync status [--json]\n"
     "setup joins this device to a sync folder (kept in step by Syncthing or any other tool),\n"
     "reading the passphrase from standard input. Everything written to the folder is\n"
     "encrypted with a key derived from the passphrase; the key is kept in the keyring, or\n"
     "in a file only you can read when no keyring answers. A folder already set up with\n"
     "another passphrase is refused (exit status 1).\n"
     "status applies what the other devices wrote, then prints the folder, this device,\n"
     "the devices seen with their last activity, and the last error.\n"
     "  --json   one object: folder, device, devices, last_error, key_store\n"},
    {"help", "Usage: orvane help [COMMAND]\nPrints the overview, or more about COMMAND.\n"},
}};

}  // namespace

// A linear search with a case-sensitive comparison, so "List" or "--list" finds nothing.
std::optional<std::string_view> command_help(std::string_view command) {
  for (const auto& [name, text] : kCommandHelp) {
    if (name == command) return text;
  }
  return std::nullopt;
}

}  // namespace orvane::cli
