/*
 * Handles the three keep settings for the page. Each command's arguments are checked on the
 * calling thread, and a bad one is answered at once; storing and applying run through
 * answer_on_worker. start_keeping reads the stored choices into the shared capture flags, sets the
 * selection watch to match, and starts the expiry thread with a callback that emits the
 * history-changed event. The dispatcher and the setup step share the one KeepState built by
 * make_keep_state, so the flags, the selection keeping and the expiry they act on are the same
 * objects.
 */
#include "app/keep_commands.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "app/arguments.h"
#include "app/command_answer.h"
#include "diagnostics/debug_log.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "shell/shell.h"
#include "sql/config_dir.h"

namespace orvane::app {
namespace {

// What the settings offer; anything else is refused rather than stored.
constexpr std::array<std::string_view, 5> kPeriods{"forever", "1", "7", "30", "90"};

// Opens a SettingsStore on the state's directory for this one write; the command answers with the
// Status of that write.
Status store(const KeepState& state, std::string_view key, std::string_view value) {
  const settings::SettingsStore settings(state.config_dir);
  return settings.set(key, value);
}

// A missing or non-array value, or any non-string element, rejects the whole list. An empty array
// is accepted, then stored and applied as an empty list.
Result<std::vector<std::string>> names_argument(const nlohmann::json& args) {
  const auto found = args.find("apps");
  if (found == args.end() || !found->is_array()) {
    return fail("invalid args `apps` for command `set_ignored_apps`: expected an array of names");
  }
  std::vector<std::string> names;
  for (const auto& entry : *found) {
    if (!entry.is_string()) return fail("invalid args `apps` for command `set_ignored_apps`: expected names");
    names.push_back(entry.get<std::string>());
  }
  return names;
}

void report_keeping(const std::string& line) {
  diagnostics::debug_log(line);
  fmt::print(stderr, "orvane: {}\n", line);
}

}  // namespace

void restore_keep_settings(KeepState& state, const HistoryExpiry::Report& report) {
  const settings::SettingsStore settings(state.config_dir);
  // Only a value that was read and present is applied: a read error or a missing key leaves the
  // flag as it was, and any text other than "true" turns the flag off.
  if (auto stored = settings.get(settings::kKeepSelectedText); stored && *stored) {
    state.flags->keep_selected_text.store(**stored == "true");
  }
  if (auto stored = settings.get(settings::kIgnoredApps); stored && *stored) {
    // If the text cannot be parsed, the error goes to report and the flags keep whatever list they
    // already had.
    auto names = clipboard::parse_ignored_apps(**stored);
    if (names) {
      state.flags->ignored_apps.replace(std::move(*names));
    } else {
      report(names.error());
    }
  }
}

KeepStateHandle make_keep_state(const clipboard::CaptureFlagsHandle& flags) {
  const std::filesystem::path dir = sql::default_config_dir();
  // The expiry works on the database file in the same configuration directory the settings use.
  return std::make_shared<KeepState>(KeepState{
      .config_dir = dir,
      .flags = flags,
      .expiry = std::make_shared<HistoryExpiry>(sql::database_file(dir), report_keeping),
      .selection = std::make_shared<SelectionKeeping>(flags),
  });
}

void start_keeping(const shell::AppHandle& app, KeepState& state) {
  restore_keep_settings(state, report_keeping);
  // A watch that cannot start is reported; the setting stays for the next start.
  (void)state.selection->apply(app, state.flags->keep_selected_text.load());
  // This runs on the expiry thread and only logs and emits, so the page lists the history again
  // after a pass removed entries.
  state.expiry->start([app](int64_t removed) {
    diagnostics::debug_log(fmt::format("removed {} entries older than the kept period", removed));
    app->emit(shell::kHistoryChangedEvent, shell::Json::object());
  });
}

bool dispatch_keep_command(shell::Invocation& invocation, const KeepStateHandle& state) {
  const std::string& name = invocation.command;
  if (name == "set_ignored_apps") {
    auto names = names_argument(invocation.args);
    if (!names) {
      invocation.reply(fail(names.error()));
      return true;
    }
    // The names are stored as text first, and the flags are replaced only after that write
    // succeeds, so the capture flags change only for a list that was kept.
    answer_on_worker(invocation, [state, names = std::move(*names)]() mutable -> Status {
      if (auto stored = store(*state, settings::kIgnoredApps, clipboard::ignored_apps_text(names)); !stored) {
        return stored;
      }
      state->flags->ignored_apps.replace(std::move(names));
      return {};
    });
    return true;
  }
  if (name == "set_keep_selected_text") {
    auto enabled = bool_argument(invocation.args, "enabled", name);
    if (!enabled) {
      invocation.reply(fail(enabled.error()));
      return true;
    }
    answer_on_worker(invocation, [state, app = invocation.app, enabled = *enabled]() -> Status {
      // Started first: a watch that cannot start leaves the setting as it was.
      if (auto applied = state->selection->apply(app, enabled); !applied) return applied;
      // If the write fails, the watch is switched to the opposite of the request and the result of
      // that switch is ignored, so the page sees the write error.
      if (auto stored = store(*state, settings::kKeepSelectedText, enabled ? "true" : "false"); !stored) {
        (void)state->selection->apply(app, !enabled);
        return stored;
      }
      // The flag is raised last, after the watch and the stored value are in place; the watch's
      // wanted hook reads this same flag.
      state->flags->keep_selected_text.store(enabled);
      return {};
    });
    return true;
  }
  if (name == "set_keep_history_for") {
    auto period = string_argument(invocation.args, "period", name);
    // A value outside kPeriods turns the parsed result into an error. For example "365" gets the
    // unknown-period message, while a missing argument keeps the error from string_argument.
    if (period && std::ranges::find(kPeriods, *period) == kPeriods.end()) {
      period =
          fail(fmt::format("invalid args `period` for command `set_keep_history_for`: unknown period \"{}\"", *period));
    }
    if (!period) {
      invocation.reply(fail(period.error()));
      return true;
    }
    answer_on_worker(invocation, [state, period = std::move(*period)]() -> Status {
      if (auto stored = store(*state, settings::kKeepHistoryFor, period); !stored) return stored;
      // wake makes the expiry run a pass at once with the newly stored period and plan its next
      // hour from there. A null expiry is skipped.
      if (state->expiry) state->expiry->wake();
      return {};
    });
    return true;
  }
  // False lets the dispatcher go on to the next group of commands.
  return false;
}

}  // namespace orvane::app
