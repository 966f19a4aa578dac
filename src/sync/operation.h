// What one device tells the others: a change to the history or the
// snippets, stamped with its clock and device. Entries are named by their
// content hash (the same content copied on two devices is one entry),
// snippets by a random sync id kept beside them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "shell/result.h"
#include "sync/clock.h"

namespace orvane::sync {

enum class OpKind { AddEntry, Pin, Unpin, DeleteEntry, PutSnippet, DeleteSnippet };

// An entry's content, inline or in a blob file (large texts and images).
struct EntryPayload {
  std::string content_type;
  std::optional<std::string> preview;
  std::string content;              // empty when `blob` is set
  std::optional<std::string> blob;  // the blob's file name in blobs/
  // When it was copied (milliseconds since the epoch), which the row shows;
  // the stamp's time when not said (a history brought in at setup keeps its times).
  std::optional<uint64_t> copied_ms;
  bool operator==(const EntryPayload&) const = default;
};

struct SnippetPayload {
  std::string title;
  std::string content;
  std::optional<std::string> category;
  bool operator==(const SnippetPayload&) const = default;
};

struct Operation {
  Stamp stamp;
  OpKind kind = OpKind::AddEntry;
  std::string key;                        // the entry's content hash or the snippet's sync id
  std::optional<EntryPayload> entry;      // AddEntry only
  std::optional<SnippetPayload> snippet;  // PutSnippet only
  bool operator==(const Operation&) const = default;
};

bool is_entry_op(OpKind kind);

// One log record holds a batch of operations from one device. The device id
// is not repeated in each: the log it came from names it.
std::string encode_batch(const std::vector<Operation>& ops);
Result<std::vector<Operation>> decode_batch(std::string_view text, const std::string& device);

}  // namespace orvane::sync
