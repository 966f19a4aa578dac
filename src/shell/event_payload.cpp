/*
 * Builds a payload's whole JSON text and cuts long UTF-8 text into slices that each end on a
 * character boundary.
 */
#include "shell/event_payload.h"

#include <algorithm>

#include "base/json_text.h"

namespace orvane::shell {

std::string EventPayload::whole_json() const {
  if (!text) return json ? *json : std::string("null");
  std::string out;
  out.reserve(text->size() + json->size() + text_member.size() + 16);
  out += '{';
  base::append_json_string(out, text_member);
  out += ':';
  base::append_json_string(out, *text);
  // json is then an object, and more than two bytes means it has members: copying it from its
  // second byte drops its own brace, so text_member "t", text "hi" and json {"a":1} give
  // {"t":"hi","a":1}.
  if (json->size() > 2) {
    out += ',';
    out.append(*json, 1);
  } else {
    out += '}';
  }
  return out;
}

std::vector<std::string_view> utf8_slices(std::string_view text, size_t at_most) {
  const auto continues_a_character = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
  std::vector<std::string_view> slices;
  size_t start = 0;
  while (start < text.size()) {
    // Backs off past continuation bytes (10xxxxxx) but keeps at least one byte, so start always
    // advances.
    size_t end = std::min(text.size(), start + at_most);
    // Never cut inside a character; one is at most four bytes.
    while (end < text.size() && end > start + 1 && continues_a_character(text[end])) --end;
    slices.push_back(text.substr(start, end - start));
    start = end;
  }
  return slices;
}

}  // namespace orvane::shell
