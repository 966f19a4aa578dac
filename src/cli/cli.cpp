/*
 * Runs the command-line subcommands against the history database and the running instance. run_cli
 * answers nothing when the first word is not a subcommand; otherwise it prepares output, builds an
 * Arguments over the remaining words and dispatches by name. Each subcommand consumes its options,
 * calls finish() to reject leftovers, then reads or writes the database. After a change it tells
 * the running instance through the LinkFactory and calls sync_after_change. Exit statuses are
 * kDone, kUsageError, kNoSuchEntry and kNotRunning.
 */
#include "cli/cli.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/entry_text.h"
#include "cli/history_db.h"
#include "cli/output.h"
#include "cli/stdin_capture.h"
#include "cli/sync_command.h"
#include "cli/text_input.h"
#include "cli/usage.h"
#include "clipboard/base64.h"
#include "history/history_rules.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "sql/config_dir.h"

namespace orvane::cli {
namespace {

// The subcommand's words after its name: positional arguments and options,
// some of which take a value. The first mistake found is kept; finish()
// answers whether there was none.
class Arguments {
 public:
  // Holds views of the words only, so the argument strings must outlive the Arguments.
  Arguments(std::string_view command, std::span<char* const> words) : command_(command), words_(words) {}

  // Consumes "--name VALUE" or "--name=VALUE".
  std::optional<std::string> value(std::string_view name) {
    // Only the first unused match is consumed; a repeated option and its value are left for
    // finish() to report as unexpected.
    for (size_t i = 0; i < words_.size(); ++i) {
      if (used_(i)) continue;
      const std::string_view word = words_[i];
      if (word == name) {
        // The option as the last word is a mistake; otherwise the next word is taken as the value
        // even when it starts with "--".
        if (i + 1 >= words_.size()) {
          reject(fmt::format("{} needs a value", name));
          return std::nullopt;
        }
        used_.mark(i);
        used_.mark(i + 1);
        return std::string(words_[i + 1]);
      }
      // The '=' check keeps "--limitx" from matching "--limit"; "--limit=" gives an empty value.
      if (word.starts_with(name) && word.size() > name.size() && word[name.size()] == '=') {
        used_.mark(i);
        return std::string(word.substr(name.size() + 1));
      }
    }
    return std::nullopt;
  }

  // Consumes the first unused word equal to `word`.
  void word(std::string_view word) {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (!used_(i) && words_[i] == word) {
        used_.mark(i);
        return;
      }
    }
  }

  bool flag(std::string_view name) {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (!used_(i) && words_[i] == name) {
        used_.mark(i);
        return true;
      }
    }
    return false;
  }

  // The first word that is not an option. Called after the command's
  // options are consumed, so an option's value is never taken for the ID
  // wherever the option stands.
  int64_t id() {
    for (size_t i = 0; i < words_.size(); ++i) {
      // A word such as "-5" does not start with "--", so it is taken here and rejected by
      // parse_id.
      if (used_(i) || std::string_view(words_[i]).starts_with("--")) continue;
      used_.mark(i);
      return parse_id(words_[i]);
    }
    reject(fmt::format("{} needs the ID of an entry (see orvane list)", command_));
    // 0 is never a valid ID; the caller's finish() fails because a mistake is now recorded.
    return 0;
  }

  // Anything not consumed is a mistake worth naming.
  bool finish() {
    for (size_t i = 0; i < words_.size(); ++i) {
      // Every leftover calls reject, but only the first mistake found is kept.
      if (!used_(i)) reject(fmt::format("{}: unexpected argument '{}'", command_, words_[i]));
    }
    return !mistake_;
  }

  void reject(std::string message) {
    if (!mistake_) mistake_ = std::move(message);
  }

  // Prints the mistake; answers the usage status.
  int usage_error() const {
    fmt::print(stderr, "orvane: {}\nTry 'orvane help {}'.\n", mistake_.value_or("wrong usage"), command_);
    return kUsageError;
  }

  int64_t parse_id(std::string_view text) {
    int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars must consume the whole word, so "12x", "", "0" and "-3" are rejected; a number
    // beyond int64_t fails with result_out_of_range.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
      reject(fmt::format("'{}' is not an entry ID (a positive whole number)", text));
      return 0;
    }
    return id;
  }

 private:
  struct Used {
    std::vector<bool> marks;
    // Indices past the vector count as unused, so marks grows only as far as the highest marked
    // index.
    bool operator()(size_t i) const { return i < marks.size() && marks[i]; }
    void mark(size_t i) {
      if (marks.size() <= i) marks.resize(i + 1);
      marks[i] = true;
    }
  };

  std::string_view command_;
  std::span<char* const> words_;
  Used used_;
  std::optional<std::string> mistake_;
};

std::filesystem::path database_path() { return sql::database_file(sql::default_config_dir()); }

int failure(std::string_view message) {
  fmt::print(stderr, "orvane: {}\n", message);
  // Every runtime failure shares this status, not only a missing entry.
  return kNoSuchEntry;
}

int no_such_entry(int64_t id) { return failure(fmt::format("no entry with ID {}", id)); }

int finished() {
  // An output failure still counts as done when the reader is gone; any other failure gives the
  // failure status.
  if (finish_output() || reader_gone()) return kDone;
  return kNoSuchEntry;
}

nlohmann::json entry_json(const ListedEntry& entry) {
  // A missing preview is written as null.
  nlohmann::json object{{"id", entry.id},
                        {"content_type", entry.content_type},
                        {"preview", entry.preview ? nlohmann::json(*entry.preview) : nlohmann::json(nullptr)},
                        {"content_hash", entry.content_hash},
                        {"is_pinned", entry.is_pinned},
                        {"created_at", entry.created_at}};
  // An image carries its size read from the base64 PNG head instead of a content field; width and
  // height are left out when the size cannot be read.
  if (entry.content_type == "image") {
    if (auto size = png_size_from_base64(entry.head)) {
      object["width"] = size->first;
      object["height"] = size->second;
    }
  } else {
    object["content"] = entry.head;
  }
  return object;
}

std::string entry_line(const ListedEntry& entry) {
  if (entry.content_type == "image") {
    const auto size = png_size_from_base64(entry.head);
    return size ? fmt::format("{}\t[image {}×{}]\n", entry.id, size->first, size->second)
                : fmt::format("{}\t[image]\n", entry.id);
  }
  return fmt::format("{}\t{}\n", entry.id, one_line(entry.head));
}

int list(Arguments& args) {
  std::optional<int64_t> limit;
  // "--limit -1" or "--limit ten" records a mistake, and finish() below then fails before the
  // history is opened.
  if (auto text = args.value("--limit")) {
    int64_t n = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (error != std::errc() || end != text->data() + text->size() || n < 0) {
      args.reject(fmt::format("--limit takes a whole number, not '{}'", *text));
    }
    limit = n;
  }
  const std::string query = args.value("--query").value_or("");
  const bool json = args.flag("--json");
  if (!args.finish()) return args.usage_error();

  auto db = open_for_reading(database_path());
  if (!db) return failure(fmt::format("cannot read the history in {}: {}", database_path().string(), db.error()));
  std::vector<ListedEntry> entries;
  // An empty inner value is not an error: the listing is simply empty.
  if (*db) {
    auto listed = list_entries(db->value().get(), query, limit, json);
    if (!listed)
      return failure(fmt::format("cannot read the history in {}: {}", database_path().string(), listed.error()));
    entries = std::move(*listed);
  }
  if (json) {
    nlohmann::json array = nlohmann::json::array();
    for (const ListedEntry& entry : entries) array.push_back(entry_json(entry));
    // Compact output (indent -1); error_handler_t::replace writes invalid UTF-8 as U+FFFD instead
    // of throwing.
    write_out(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    write_out("\n");
    return finished();
  }
  for (const ListedEntry& entry : entries) {
    // Stops at the first failed write; finished() then chooses the status.
    if (!write_out(entry_line(entry))) break;
  }
  return finished();
}

Result<std::optional<FullEntry>> read_entry(int64_t id) {
  auto db = open_for_reading(database_path());
  if (!db) return fail(db.error());
  if (!*db) return std::optional<FullEntry>();
  return find_entry(db->value().get(), id);
}

// The bytes `get` hands out: a text as stored, an image as its PNG.
Result<std::string> entry_bytes(const FullEntry& entry) {
  // Text is handed out as stored; only images are decoded, and a decoding failure names the entry.
  if (entry.content_type != "image") return entry.content;
  auto png = clipboard::base64_decode(entry.content);
  if (!png) return fail(fmt::format("entry {} holds a damaged image: {}", entry.id, png.error()));
  return std::string(png->begin(), png->end());
}

int get(Arguments& args) {
  // Taken before id(), so the path after --output is consumed and never mistaken for the ID.
  const auto output = args.value("--output");
  const int64_t id = args.id();
  if (!args.finish()) return args.usage_error();
  auto entry = read_entry(id);
  if (!entry) return failure(fmt::format("cannot read the history: {}", entry.error()));
  if (!*entry) return no_such_entry(id);
  auto bytes = entry_bytes(**entry);
  if (!bytes) return failure(bytes.error());
  if (output) {
    // trunc replaces an existing file; both the write and the flush must succeed.
    std::ofstream file(*output, std::ios::binary | std::ios::trunc);
    if (!file.write(bytes->data(), static_cast<std::streamsize>(bytes->size())) || !file.flush()) {
      return failure(fmt::format("cannot write {}", *output));
    }
    return kDone;
  }
  write_out(*bytes);
  return finished();
}

// Tells the running instance that the history changed, so an open panel
// shows it at once. Nobody running is fine: the next start reads the file.
void tell_instance(const LinkFactory& link) {
  auto told = link()->history_changed();
  // Only NotRunning is silent; the change is already saved when this runs.
  if (!told && told.error().kind != shell::InstanceError::Kind::NotRunning) {
    fmt::print(stderr, "orvane: the change is saved, but the panel was not told: {}\n", told.error().message);
  }
}

int sync(Arguments& args, std::span<char* const> words, const LinkFactory& link, const sync::KeyringOpener& keyring) {
  SyncWords sync_words;
  // The action comes from the first word only when it is not an option, so "orvane sync --json
  // status" has no action and is rejected.
  if (!words.empty() && !std::string_view(words[0]).starts_with("--")) {
    sync_words.action = words[0];
  }
  sync_words.folder = args.value("--folder");
  sync_words.name = args.value("--name");
  sync_words.json = args.flag("--json");
  if (sync_words.action != "setup" && sync_words.action != "status") {
    args.reject("sync takes setup or status");
    return args.usage_error();
  }
  // Consumes the action word so finish() does not report it.
  args.word(sync_words.action);
  // reject only records; finish() then fails with this message unless an earlier mistake was kept.
  if (sync_words.action == "setup" && !sync_words.folder) args.reject("sync setup needs --folder DIR");
  if (!args.finish()) return args.usage_error();
  auto tell = [&] { tell_instance(link); };
  return sync_words.action == "setup" ? sync_setup(sync_words, keyring, tell) : sync_status(sync_words, keyring, tell);
}

template <class Change>
int change_entry(Arguments& args, const LinkFactory& link, const sync::KeyringOpener& keyring, Change change) {
  const int64_t id = args.id();
  if (!args.finish()) return args.usage_error();
  auto db = open_for_writing(database_path());
  if (!db) return failure(fmt::format("cannot open the history in {}: {}", database_path().string(), db.error()));
  // The change answers an error, false for no entry with that ID, or true when it changed
  // something.
  auto changed = change(db->get(), id);
  if (!changed) return failure(fmt::format("cannot change the history: {}", changed.error()));
  if (!*changed) return no_such_entry(id);
  // The handle is released before the instance is told and sync starts, so this process holds no
  // write handle while they run.
  db->reset();
  tell_instance(link);
  sync_after_change(keyring);
  return kDone;
}

int add(Arguments& args, const LinkFactory& link, const sync::KeyringOpener& keyring) {
  // --image and --lines read the whole of stdin into memory; plain text is spooled instead.
  const bool image = args.flag("--image");
  const bool lines = args.flag("--lines");
  if (image && lines) args.reject("add takes --image or --lines, not both");
  if (!args.finish()) return args.usage_error();
  std::vector<history::NewEntry> captures;
  // A single text is never held whole in memory (see text_input.h).
  SpooledText spooled;
  if (image || lines) {
    std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    auto read = image ? image_capture(input) : line_captures(input);
    if (!read) return failure(read.error());
    captures = std::move(*read);
  } else {
    // The spool lives beside the database file; `spooled` is declared outside the branch so it
    // lives until the entries are stored.
    auto read = spool_text(STDIN_FILENO, database_path().parent_path());
    if (!read) return failure(read.error());
    spooled = std::move(*read);
    captures.push_back(spooled.entry());
  }
  auto db = open_for_writing(database_path());
  if (!db) return failure(fmt::format("cannot open the history in {}: {}", database_path().string(), db.error()));
  auto ids = history::store_entries(db->get(), captures);
  if (!ids) return failure(fmt::format("cannot add to the history: {}", ids.error()));
  db->reset();
  tell_instance(link);
  sync_after_change(keyring);
  // Prints the new ID for a single text or image; with --lines nothing is printed.
  if (!lines && !ids->empty()) write_out(fmt::format("{}\n", ids->front()));
  return finished();
}

int not_running(const shell::InstanceError& error, std::string_view command) {
  if (error.kind == shell::InstanceError::Kind::NotRunning) {
    fmt::print(stderr, "orvane: Orvane is not running; {} needs it (start it with: orvane &)\n", command);
    return kNotRunning;
  }
  return failure(error.message);
}

int copy(Arguments& args, const LinkFactory& link) {
  const int64_t id = args.id();
  if (!args.finish()) return args.usage_error();
  auto entry = read_entry(id);
  if (!entry) return failure(fmt::format("cannot read the history: {}", entry.error()));
  if (!*entry) return no_such_entry(id);
  auto instance = link();
  // Copying needs the running instance; without one the command fails with kNotRunning.
  if (auto copied = instance->copy((*entry)->content_type, (*entry)->content); !copied) {
    return not_running(copied.error(), "copy");
  }
  // The monitor announces a content it has not announced last; copying the
  // entry that is already on the clipboard would leave it where it is.
  if (auto db = open_for_writing(database_path())) {
    if (auto moved = history::move_to_top(db->get(), id); !moved) {
      fmt::print(stderr, "orvane: copied, but not moved to the top: {}\n", moved.error());
    }
  }
  tell_instance(link);
  return kDone;
}

// Through the running instance, which stores the setting and shows it in
// the tray and the panel; without one, stored for the next start.
int set_paused(Arguments& args, const LinkFactory& link, bool paused) {
  if (!args.finish()) return args.usage_error();
  auto told = link()->set_capture_paused(paused);
  if (told) return kDone;
  if (told.error().kind != shell::InstanceError::Kind::NotRunning) return failure(told.error().message);
  auto db = open_for_writing(database_path());
  if (!db) return failure(fmt::format("cannot open the history in {}: {}", database_path().string(), db.error()));
  // The setting is stored as the text "true" or "false".
  if (auto stored = settings::write_setting(db->get(), settings::kCapturePaused, paused ? "true" : "false"); !stored) {
    return failure(fmt::format("cannot store the setting: {}", stored.error()));
  }
  return kDone;
}

int toggle(Arguments& args, const LinkFactory& link) {
  if (!args.finish()) return args.usage_error();
  if (auto toggled = link()->toggle_panel(); !toggled) return not_running(toggled.error(), "toggle");
  return kDone;
}

int help(Arguments& args, std::span<char* const> words) {
  // "orvane help" alone prints the whole usage.
  if (words.empty()) {
    write_out(kUsage);
    return finished();
  }
  const std::string_view command = words[0];
  auto text = command_help(command);
  if (!text) {
    args.reject(fmt::format("no command '{}'", command));
    return args.usage_error();
  }
  write_out(*text);
  return finished();
}

bool is_subcommand(std::string_view word) {
  return word == "list" || word == "get" || word == "copy" || word == "add" || word == "pin" || word == "unpin" ||
         word == "delete" || word == "toggle" || word == "pause" || word == "resume" || word == "help" ||
         word == "sync";
}

}  // namespace

std::optional<int> run_cli(std::span<char* const> args, const LinkFactory& link, const sync::KeyringOpener& keyring) {
  // nullopt covers both an empty argument list and a first word that is no subcommand.
  if (args.empty() || !is_subcommand(args[0])) return std::nullopt;
  prepare_output();
  const std::string_view command = args[0];
  const auto words = args.subspan(1);
  Arguments arguments(command, words);
  // --help anywhere after the command prints that command's help, whatever the other words.
  if (command != "help" && arguments.flag("--help")) {
    write_out(*command_help(command));
    return finished();
  }
  if (command == "list") return list(arguments);
  if (command == "get") return get(arguments);
  if (command == "add") return add(arguments, link, keyring);
  if (command == "copy") return copy(arguments, link);
  if (command == "sync") return sync(arguments, words, link, keyring);
  if (command == "toggle") return toggle(arguments, link);
  if (command == "pause") return set_paused(arguments, link, true);
  if (command == "resume") return set_paused(arguments, link, false);
  if (command == "pin") {
    return change_entry(arguments, link, keyring,
                        [](sqlite3* db, int64_t id) { return history::set_pinned(db, id, true); });
  }
  if (command == "unpin") {
    return change_entry(arguments, link, keyring,
                        [](sqlite3* db, int64_t id) { return history::set_pinned(db, id, false); });
  }
  // delete_entry already takes (db, id), so it is passed directly as the change.
  if (command == "delete") return change_entry(arguments, link, keyring, history::delete_entry);
  // Only help can remain here, since is_subcommand admitted the command.
  return help(arguments, words);
}

}  // namespace orvane::cli
