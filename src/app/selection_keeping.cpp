/*
 * Turns the primary-selection watch on and off for the keep-selected-text setting, under one mutex
 * so that calls from any thread see a single watch. Starting builds hooks that check the shared
 * capture flags on each selection and pass the text through a SelectionCapture owned by that
 * watch. Each capture it yields is announced to the page. Stopping only destroys the watch.
 */
#include "app/selection_keeping.h"

#include <cstdio>

#include <fmt/format.h>

#include "app/facilities.h"
#include "clipboard/payload.h"
#include "diagnostics/debug_log.h"

namespace orvane::app {
namespace {

void report(const std::string& line) {
  diagnostics::debug_log(line);
  std::fprintf(stderr, "orvane: %s\n", line.c_str());
}

}  // namespace

Status SelectionKeeping::apply(const shell::AppHandle& app, bool on) {
  const std::lock_guard lock(mutex_);
  if (!on) {
    // Logged so that a test can tell the watch is gone before it selects.
    if (watch_) diagnostics::debug_log("selected text: no longer watching the primary selection");
    watch_.reset();
    return {};
  }
  // Turning on a watch that is already running does nothing, so repeated calls keep the same
  // SelectionCapture and the same watch.
  if (watch_) return {};
  // What was announced last is forgotten with the watch: a selection made
  // after the setting came back on is an entry of its own.
  auto shared = std::make_shared<Shared>();
  clipboard::SelectionWatchHooks hooks{
      .wanted = [flags = flags_] { return flags->keep_selected_text.load() && !flags->paused.load(); },
      .ignored = [flags = flags_](const clipboard::OwnerApp& owner) { return flags->ignored_apps.ignores(owner); },
      .selected =
          [app, shared](std::string text, std::optional<clipboard::OwnerApp> owner) {
            std::optional<clipboard::Capture> capture;
            {
              // The capture state is locked only for take; the resulting capture is tagged and
              // emitted outside the lock.
              const std::lock_guard guard(shared->mutex);
              capture = shared->capture.take(std::move(text), clipboard::SelectionCapture::Clock::now());
            }
            // take can decline the text, and then nothing is held or announced.
            if (!capture) return;
            if (owner) capture->set_source_app(owner->name);
            const bool replaces = capture->replaces_an_entry();
            diagnostics::debug_log(
                fmt::format("selection read: 1 new capture{}", replaces ? ", replacing the selection before it" : ""));
            hold_announced_capture(*capture);
            app->emit_payload(clipboard::kClipboardChangedEvent, capture->event_payload());
          },
      .report = report,
  };
  auto started = clipboard::watch_primary_selection(std::move(hooks));
  // On failure watch_ stays empty, so the next apply(app, true) tries to start the watch again.
  if (!started) {
    report("selected text is not kept: " + started.error());
    return fail("Selected text cannot be kept here: " + started.error());
  }
  watch_ = std::move(*started);
  diagnostics::debug_log("selected text: watching the primary selection");
  return {};
}

}  // namespace orvane::app
