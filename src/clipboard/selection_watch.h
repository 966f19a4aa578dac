// Watching the primary selection (text selected with the mouse), for
// "Also keep selected text". The platform watches; the core decides what
// becomes an entry (selection_capture.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clipboard/ignored_apps.h"
#include "shell/result.h"

namespace orvane::clipboard {

// Offered beside the text whenever Orvane itself takes the primary selection
// (a paste into a terminal whose paste key reads it). Where the watcher
// cannot name the selection's owner (Wayland data control, with XWayland
// carrying an X selection's targets across as MIME types), this is how it
// knows the offer is our own and must not become an entry again.
inline constexpr const char* kOwnSelectionType = "application/x-orvane-own-selection";

struct SelectionWatchHooks {
  // Asked once the selection has settled, before anything is read: false
  // (the setting off, capture paused) reads nothing.
  std::function<bool()> wanted;
  // Asked about the owner before its content is read.
  std::function<bool(const OwnerApp&)> ignored;
  // The settled selection's text and its owner, where known. On the
  // watcher's thread.
  std::function<void(std::string text, std::optional<OwnerApp> owner)> selected;
  std::function<void(const std::string&)> report;
};

// Runs while it lives; dropping it stops the watch.
class SelectionWatch {
 public:
  virtual ~SelectionWatch() = default;
};

// Defined by the platform layer; an error where there is no selection to
// watch.
Result<std::unique_ptr<SelectionWatch>> watch_primary_selection(SelectionWatchHooks hooks);

}  // namespace orvane::clipboard
