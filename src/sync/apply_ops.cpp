/*
 * Applies sync operations to the local database. Each entry or snippet operation is folded into
 * per-key registers loaded from sync_entries or sync_snippets. When folding changes nothing, the
 * operation stops there. Otherwise the clipboard_history or snippets rows are brought in line with
 * the registers, and the registers are saved back. Local operations only move the registers,
 * because the rows already show them. A trim stores a stamp, and adds up to that stamp stay hidden
 * on this device. Stamps are stored as encoded text, and NULL columns map to empty optionals.
 */
#include "sync/apply_ops.h"

#include "history/history_rules.h"
#include "sync/db_access.h"
#include "sync/merge_rules.h"

namespace orvane::sync {
namespace {

using db::Statement;

// A stored text that does not decode yields no stamp, the same as NULL.
std::optional<Stamp> stamp_from(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return Stamp::decode(*text);
}

std::optional<std::string> text_of(const std::optional<Stamp>& stamp) {
  if (!stamp) return std::nullopt;
  return stamp->encode();
}

// The shared registers plus this device's own trim stamp, which no other device's operation sets.
struct StoredEntry {
  EntryRegisters registers;
  std::optional<Stamp> trimmed;
};

// An unknown hash gives default registers and no trim rather than an error, so the first operation
// for an entry folds into empty registers.
Result<StoredEntry> load_entry(sqlite3* db, const std::string& hash) {
  auto statement = Statement::prepare(
      db, "SELECT added, deleted, pin_changed, pinned, trimmed FROM sync_entries WHERE content_hash = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, hash);
  auto row = statement->step();
  if (!row) return fail(row.error());
  StoredEntry stored;
  if (!*row) return stored;
  stored.registers.added = stamp_from(statement->optional_text(0));
  stored.registers.deleted = stamp_from(statement->optional_text(1));
  stored.registers.pin_changed = stamp_from(statement->optional_text(2));
  stored.registers.pinned = statement->number(3) != 0;
  stored.trimmed = stamp_from(statement->optional_text(4));
  return stored;
}

// INSERT OR REPLACE rewrites the whole row, so every field must come from `stored`, including the
// trim stamp.
Status save_entry(sqlite3* db, const std::string& hash, const StoredEntry& stored) {
  auto statement = Statement::prepare(db,
                                      "INSERT OR REPLACE INTO sync_entries (content_hash, added, deleted, pin_changed, "
                                      "pinned, trimmed) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!statement) return fail(statement.error());
  const auto& r = stored.registers;
  return statement->bind(1, hash)
      .bind(2, text_of(r.added))
      .bind(3, text_of(r.deleted))
      .bind(4, text_of(r.pin_changed))
      .bind(5, int64_t{r.pinned ? 1 : 0})
      .bind(6, text_of(stored.trimmed))
      .run();
}

struct Row {
  int64_t id;
  bool pinned;
};

// Only the first row with the hash is considered.
Result<std::optional<Row>> find_row(sqlite3* db, const std::string& hash) {
  auto statement =
      Statement::prepare(db, "SELECT id, is_pinned FROM clipboard_history WHERE content_hash = ?1 LIMIT 1");
  if (!statement) return fail(statement.error());
  statement->bind(1, hash);
  auto row = statement->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<Row>();
  return std::optional<Row>(Row{statement->number(0), statement->number(1) != 0});
}

struct Content {
  std::optional<std::string> text;
  bool removed = false;
};

// There are three outcomes. Inline content is returned as is. A blob that is present is opened
// with its own name as context; one that does not open fails the whole apply. A blob that is
// absent yields no text, with `removed` taken from the reader.
Result<Content> content_of(const EntryPayload& payload, const SyncKey& key, const BlobReader& blobs) {
  if (!payload.blob) return Content{payload.content};
  auto found = blobs(*payload.blob);
  if (!found) return fail(found.error());
  if (!found->sealed) return Content{std::nullopt, found->removed};
  auto plain = key.open(*found->sealed, *payload.blob);
  if (!plain) return fail("the blob " + *payload.blob + " is damaged");
  return Content{std::move(plain)};
}

// An entry that was trimmed here stays hidden until an add later than the trim arrives. For
// example, an add stamped (1000, 0) under a trim at (1000, 2) is hidden, while an add at (1001, 0)
// shows again.
bool visible(const StoredEntry& stored) {
  return stored.registers.present() && !(stored.trimmed && *stored.registers.added <= *stored.trimmed);
}

Result<ApplyOutcome> apply_entry(sqlite3* db, const Operation& op, const SyncKey& key, const BlobReader& blobs) {
  auto stored = load_entry(db, op.key);
  if (!stored) return fail(stored.error());
  // The registers already hold something newer, so neither rows nor registers are touched.
  if (fold_entry(stored->registers, op) == Folded::Nothing) return ApplyOutcome::Unchanged;
  auto row = find_row(db, op.key);
  if (!row) return fail(row.error());
  // A row that should not show is deleted. The registers are still saved below.
  if (!visible(*stored)) {
    if (*row) {
      if (auto removed = history::delete_entry(db, (*row)->id); !removed) return fail(removed.error());
    }
  } else {
    // Only an add rewrites content. Any other operation on a visible entry only brings the pin
    // into line.
    if (op.kind == OpKind::AddEntry) {
      // This add is now the latest: the row shows its content and time.
      auto content = content_of(*op.entry, key, blobs);
      if (!content) return fail(content.error());
      // This returns before the registers are saved, so the same operation folds in again when it
      // is retried.
      if (!content->text && !content->removed) return ApplyOutcome::WaitingForBlob;
      if (!content->text) {
        // Deleted everywhere since (a later delete follows in some log):
        // the add only moves the registers.
        if (auto saved = save_entry(db, op.key, *stored); !saved) return fail(saved.error());
        return ApplyOutcome::Changed;
      }
      // created_at uses the copy time carried in the payload when there is one, and the stamp's
      // wall time otherwise. The pin comes from the registers, not from the operation.
      auto stored_row = history::store_merged_entry(
          db, {.content_type = op.entry->content_type,
               .preview = op.entry->preview,
               .content_hash = op.key,
               .content = std::move(*content->text),
               .created_at = local_time_text(op.entry->copied_ms.value_or(op.stamp.wall_ms)),
               .pinned = stored->registers.pin_counts()});
      if (!stored_row) return fail(stored_row.error());
    }
    // `row` was looked up before any store above. When the row was only created just now, the
    // store already set its pin from the registers.
    if (*row && (*row)->pinned != stored->registers.pin_counts()) {
      if (auto pinned = history::set_pinned(db, (*row)->id, stored->registers.pin_counts()); !pinned) {
        return fail(pinned.error());
      }
    }
  }
  // Registers are saved after the rows, inside the caller's transaction, so a failure in between
  // leaves neither changed.
  if (auto saved = save_entry(db, op.key, *stored); !saved) return fail(saved.error());
  return ApplyOutcome::Changed;
}

// An unknown sync id gives a register with no stamp that is not deleted, so any put folds into it.
Result<SnippetRegister> load_snippet(sqlite3* db, const std::string& sync_id) {
  auto statement = Statement::prepare(db, "SELECT changed, deleted FROM sync_snippets WHERE sync_id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, sync_id);
  auto row = statement->step();
  if (!row) return fail(row.error());
  SnippetRegister reg;
  if (*row) {
    reg.changed = stamp_from(statement->optional_text(0));
    reg.deleted = statement->number(1) != 0;
  }
  return reg;
}

Status save_snippet(sqlite3* db, const std::string& sync_id, const SnippetRegister& reg) {
  auto statement =
      Statement::prepare(db, "INSERT OR REPLACE INTO sync_snippets (sync_id, changed, deleted) VALUES (?1, ?2, ?3)");
  if (!statement) return fail(statement.error());
  return statement->bind(1, sync_id).bind(2, text_of(reg.changed)).bind(3, int64_t{reg.deleted ? 1 : 0}).run();
}

Result<std::optional<int64_t>> snippet_row(sqlite3* db, const std::string& sync_id) {
  auto statement = Statement::prepare(db, "SELECT snippet_id FROM snippet_sync_ids WHERE sync_id = ?1");
  if (!statement) return fail(statement.error());
  statement->bind(1, sync_id);
  auto row = statement->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<int64_t>();
  return std::optional<int64_t>(statement->number(0));
}

// A snippet that the register says is deleted loses its local row. Otherwise an existing linked
// row is updated, or a new row is inserted and linked to the sync id. `when` stamps updated_at,
// and also created_at on insert.
Result<ApplyOutcome> apply_snippet(sqlite3* db, const Operation& op) {
  auto reg = load_snippet(db, op.key);
  if (!reg) return fail(reg.error());
  if (fold_snippet(*reg, op) == Folded::Nothing) return ApplyOutcome::Unchanged;
  auto id = snippet_row(db, op.key);
  if (!id) return fail(id.error());
  if (reg->deleted) {
    if (*id) {
      auto removed = Statement::prepare(db, "DELETE FROM snippets WHERE id = ?1");
      if (!removed) return fail(removed.error());
      if (auto done = removed->bind(1, **id).run(); !done) return fail(done.error());
    }
  } else {
    const std::string when = local_time_text(op.stamp);
    if (*id) {
      auto update = Statement::prepare(db,
                                       "UPDATE snippets SET title = ?1, content = ?2, category = ?3, updated_at = ?4 "
                                       "WHERE id = ?5");
      if (!update) return fail(update.error());
      update->bind(1, std::string_view(op.snippet->title))
          .bind(2, std::string_view(op.snippet->content))
          .bind(3, op.snippet->category)
          .bind(4, std::string_view(when))
          .bind(5, **id);
      if (auto done = update->run(); !done) return fail(done.error());
    } else {
      auto insert = Statement::prepare(db,
                                       "INSERT INTO snippets (title, content, category, created_at, updated_at) "
                                       "VALUES (?1, ?2, ?3, ?4, ?4)");
      if (!insert) return fail(insert.error());
      insert->bind(1, std::string_view(op.snippet->title))
          .bind(2, std::string_view(op.snippet->content))
          .bind(3, op.snippet->category)
          .bind(4, std::string_view(when));
      if (auto done = insert->run(); !done) return fail(done.error());
      auto link = Statement::prepare(db, "INSERT INTO snippet_sync_ids (snippet_id, sync_id) VALUES (?1, ?2)");
      if (!link) return fail(link.error());
      // sqlite3_last_insert_rowid is read right after the snippet insert, before any other insert
      // on this connection, so it is the new snippet's id.
      if (auto done = link->bind(1, int64_t{sqlite3_last_insert_rowid(db)}).bind(2, std::string_view(op.key)).run();
          !done) {
        return fail(done.error());
      }
    }
  }
  if (auto saved = save_snippet(db, op.key, *reg); !saved) return fail(saved.error());
  return ApplyOutcome::Changed;
}

}  // namespace

// Milliseconds are dropped: 1700000000500 becomes second 1700000000 in local time. The fixed
// format needs 19 characters plus the terminator, which fits the buffer.
std::string local_time_text(uint64_t wall_ms) {
  const time_t seconds = static_cast<time_t>(wall_ms / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

Result<ApplyOutcome> apply_operation(sqlite3* db, const Operation& op, const SyncKey& key, const BlobReader& blobs) {
  if (is_entry_op(op.kind)) return apply_entry(db, op, key, blobs);
  return apply_snippet(db, op);
}

// The same folds as apply_operation, without touching rows.
Status record_local_operation(sqlite3* db, const Operation& op) {
  if (is_entry_op(op.kind)) {
    auto stored = load_entry(db, op.key);
    if (!stored) return fail(stored.error());
    if (fold_entry(stored->registers, op) == Folded::Nothing) return {};
    return save_entry(db, op.key, *stored);
  }
  auto reg = load_snippet(db, op.key);
  if (!reg) return fail(reg.error());
  if (fold_snippet(*reg, op) == Folded::Nothing) return {};
  return save_snippet(db, op.key, *reg);
}

Result<bool> registers_say_pinned(sqlite3* db, const std::string& content_hash) {
  auto stored = load_entry(db, content_hash);
  if (!stored) return fail(stored.error());
  return stored->registers.pin_counts();
}

// Replaces any earlier trim stamp with `at`. The shared registers are saved back as loaded.
Status record_trim(sqlite3* db, const std::string& content_hash, const Stamp& at) {
  auto stored = load_entry(db, content_hash);
  if (!stored) return fail(stored.error());
  stored->trimmed = at;
  return save_entry(db, content_hash, *stored);
}

}  // namespace orvane::sync
