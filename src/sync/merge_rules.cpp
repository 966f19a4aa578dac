/*
 * Folds one operation into one register, and reads the present entries and snippets back out of
 * the whole state.
 */
#include "sync/merge_rules.h"

namespace orvane::sync {
namespace {

// An empty register takes any stamp. An equal stamp is refused, so applying the same operation
// twice changes nothing the second time.
bool later(const Stamp& stamp, const std::optional<Stamp>& than) { return !than || stamp > *than; }

}  // namespace

Folded fold_entry(EntryRegisters& registers, const Operation& op) {
  switch (op.kind) {
    case OpKind::AddEntry:
      if (!later(op.stamp, registers.added)) return Folded::Nothing;
      registers.added = op.stamp;
      registers.payload = op.entry;
      return Folded::Changed;
    // A delete moves only the tombstone and keeps the payload. present() compares the two stamps,
    // so a later add still wins.
    case OpKind::DeleteEntry:
      if (!later(op.stamp, registers.deleted)) return Folded::Nothing;
      registers.deleted = op.stamp;
      return Folded::Changed;
    // Pin and unpin share one register, so only the latest of either sets the flag.
    case OpKind::Pin:
    case OpKind::Unpin:
      if (!later(op.stamp, registers.pin_changed)) return Folded::Nothing;
      registers.pin_changed = op.stamp;
      registers.pinned = op.kind == OpKind::Pin;
      return Folded::Changed;
    default: return Folded::Nothing;
  }
}

Folded fold_snippet(SnippetRegister& snippet, const Operation& op) {
  if (op.kind != OpKind::PutSnippet && op.kind != OpKind::DeleteSnippet) return Folded::Nothing;
  if (!later(op.stamp, snippet.changed)) return Folded::Nothing;
  snippet.changed = op.stamp;
  snippet.deleted = op.kind == OpKind::DeleteSnippet;
  snippet.payload = op.snippet;
  return Folded::Changed;
}

void MergeState::apply(const Operation& op) {
  if (is_entry_op(op.kind)) {
    // operator[] makes an empty register for an unseen key even when nothing folds. That register
    // is not present, so no view shows it.
    fold_entry(entries[op.key], op);
  } else {
    fold_snippet(snippets[op.key], op);
  }
}

std::map<std::string, MergeState::EntryView> MergeState::entry_view() const {
  std::map<std::string, EntryView> view;
  for (const auto& [hash, registers] : entries) {
    if (!registers.present()) continue;
    // present() means an add was folded, and each add sets added and payload together, so both can
    // be dereferenced.
    view.emplace(hash, EntryView{registers.pin_counts(), *registers.payload, registers.added->wall_ms});
  }
  return view;
}

std::map<std::string, SnippetPayload> MergeState::snippet_view() const {
  std::map<std::string, SnippetPayload> view;
  for (const auto& [id, snippet] : snippets) {
    if (snippet.present()) view.emplace(id, *snippet.payload);
  }
  return view;
}

}  // namespace orvane::sync
