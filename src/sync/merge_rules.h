// How operations from every device fold into one state, whatever order they
// arrive in. Each field is a register that only moves to a later stamp, so
// folding is commutative, associative and idempotent: every device that has
// seen the same operations holds the same state.
//
// - An entry is present when its latest add is later than its latest delete
//   (a delete is a tombstone: an older add arriving later does not bring the
//   entry back). Its pin is the latest pin or unpin, and counts only when it
//   is later than the latest delete (a row re-added after a delete starts
//   unpinned, as a fresh capture does on the page). A pin does not bring a
//   deleted entry back.
// - A snippet is its latest put or delete.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "sync/operation.h"

namespace orvane::sync {

struct EntryRegisters {
  std::optional<Stamp> added;  // the latest add, with its payload
  std::optional<EntryPayload> payload;
  std::optional<Stamp> deleted;
  std::optional<Stamp> pin_changed;
  bool pinned = false;

  bool present() const { return added && (!deleted || *added > *deleted); }
  bool pin_counts() const { return present() && pinned && pin_changed && (!deleted || *pin_changed > *deleted); }
};

struct SnippetRegister {
  std::optional<Stamp> changed;
  bool deleted = false;
  std::optional<SnippetPayload> payload;

  bool present() const { return changed && !deleted; }
};

// What folding one operation changed.
enum class Folded { Nothing, Changed };

Folded fold_entry(EntryRegisters& registers, const Operation& op);
Folded fold_snippet(SnippetRegister& snippet, const Operation& op);

// Everything one device knows, in memory: the reference the database
// applier follows, and what the merge property test drives.
struct MergeState {
  std::map<std::string, EntryRegisters> entries;
  std::map<std::string, SnippetRegister> snippets;

  void apply(const Operation& op);

  // What the user sees: present entries (hash → pinned, type, content,
  // add time) and present snippets. Two states with equal views show the
  // same history.
  struct EntryView {
    bool pinned;
    EntryPayload payload;
    uint64_t added_ms;
    bool operator==(const EntryView&) const = default;
  };
  std::map<std::string, EntryView> entry_view() const;
  std::map<std::string, SnippetPayload> snippet_view() const;
};

}  // namespace orvane::sync
