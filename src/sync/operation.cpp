/*
 * Turns batches of operations into compact JSON, {"v":1,"ops":[...]}, and back. Each operation
 * uses the short keys "k", "w", "c" and "id" for kind, wall time, counter and key. Payload fields
 * are written only for operations that carry a payload. Decoding rebuilds payloads only for add
 * and snippet puts, and it stamps every operation with the device passed in, because a batch does
 * not store one.
 */
#include "sync/operation.h"

#include <nlohmann/json.hpp>

namespace orvane::sync {
namespace {

// These names are what batches carry. A renamed kind would no longer match when decoding, and its
// operations would be skipped.
constexpr std::pair<OpKind, const char*> kKindNames[] = {
    {OpKind::AddEntry, "add"},       {OpKind::Pin, "pin"},
    {OpKind::Unpin, "unpin"},        {OpKind::DeleteEntry, "delete"},
    {OpKind::PutSnippet, "snippet"}, {OpKind::DeleteSnippet, "snippet_delete"},
};

const char* kind_name(OpKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // "?" is in no table row, so decode_batch skips such an operation.
  return "?";
}

std::optional<OpKind> kind_from(std::string_view name) {
  for (const auto& [k, n] : kKindNames) {
    if (name == n) return k;
  }
  return std::nullopt;
}

// An absent value is written as JSON null. read_optional treats null and a missing key alike.
nlohmann::json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

std::optional<std::string> read_optional(const nlohmann::json& object, const char* name) {
  auto at = object.find(name);
  if (at == object.end() || at->is_null()) return std::nullopt;
  // A non-string value throws a json exception, which decode_batch turns into a failure.
  return at->get<std::string>();
}

}  // namespace

// Any kind that is not a snippet kind counts as an entry operation.
bool is_entry_op(OpKind kind) { return kind != OpKind::PutSnippet && kind != OpKind::DeleteSnippet; }

std::string encode_batch(const std::vector<Operation>& ops) {
  nlohmann::json list = nlohmann::json::array();
  for (const Operation& op : ops) {
    nlohmann::json one{{"k", kind_name(op.kind)}, {"w", op.stamp.wall_ms}, {"c", op.stamp.counter}, {"id", op.key}};
    if (op.entry) {
      one["type"] = op.entry->content_type;
      one["preview"] = optional_text(op.entry->preview);
      if (op.entry->copied_ms) one["at"] = *op.entry->copied_ms;
      // An entry carries either a blob name or inline content. When decoding, a missing "content"
      // becomes an empty string.
      if (op.entry->blob) {
        one["blob"] = *op.entry->blob;
      } else {
        one["content"] = op.entry->content;
      }
    }
    if (op.snippet) {
      one["title"] = op.snippet->title;
      one["content"] = op.snippet->content;
      one["category"] = optional_text(op.snippet->category);
    }
    list.push_back(std::move(one));
  }
  // The replace handler writes invalid UTF-8 in content as U+FFFD instead of throwing, so encoding
  // cannot fail on odd bytes.
  return nlohmann::json{{"v", 1}, {"ops", std::move(list)}}.dump(-1, ' ', false,
                                                                 nlohmann::json::error_handler_t::replace);
}

Result<std::vector<Operation>> decode_batch(std::string_view text, const std::string& device) {
  try {
    const auto batch = nlohmann::json::parse(text);
    std::vector<Operation> ops;
    // A missing "ops" key or field throws, and the whole batch fails instead of yielding part of
    // it.
    for (const auto& one : batch.at("ops")) {
      auto kind = kind_from(one.at("k").get<std::string>());
      if (!kind) continue;  // a kind from a newer version: not ours to apply
      Operation op{.stamp = {one.at("w").get<uint64_t>(), one.at("c").get<uint32_t>(), device},
                   .kind = *kind,
                   .key = one.at("id").get<std::string>()};
      // Payload fields on other kinds are ignored.
      if (op.kind == OpKind::AddEntry) {
        op.entry = EntryPayload{.content_type = one.at("type").get<std::string>(),
                                .preview = read_optional(one, "preview"),
                                .content = one.value("content", std::string()),
                                .blob = read_optional(one, "blob")};
        // "at" is taken only as an unsigned number. Anything else leaves copied_ms unset.
        if (auto at = one.find("at"); at != one.end() && at->is_number_unsigned()) {
          op.entry->copied_ms = at->get<uint64_t>();
        }
      }
      if (op.kind == OpKind::PutSnippet) {
        op.snippet = SnippetPayload{.title = one.at("title").get<std::string>(),
                                    .content = one.at("content").get<std::string>(),
                                    .category = read_optional(one, "category")};
      }
      ops.push_back(std::move(op));
    }
    return ops;
  } catch (const nlohmann::json::exception& error) {
    return fail(std::string("an unreadable batch of operations: ") + error.what());
  }
}

}  // namespace orvane::sync
