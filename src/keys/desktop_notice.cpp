/*
 * Adds the desktop's notice about the shortcut and the paste to the settings state, each field
 * only when it is non-empty.
 */
#include "keys/desktop_notice.h"

namespace orvane::keys {

void add_desktop_notice(nlohmann::json& state, const shell::DesktopKeysNotice& notice, bool asked_for) {
  if (!notice.shortcut_trigger.empty()) state["desktop_trigger"] = notice.shortcut_trigger;
  if (!notice.compositor_line.empty()) state["compositor_line"] = notice.compositor_line;
  if (!notice.paste_problem.empty()) state["paste_unavailable"] = notice.paste_problem;
  // A turned-off shortcut keeps its state despite a reported problem.
  if (asked_for && !notice.shortcut_problem.empty()) {
    state["registered"] = false;
    state["error"] = notice.shortcut_problem;
  }
}

}  // namespace orvane::keys
