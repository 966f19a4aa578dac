#include "shell/event_payload.h"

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
  if (json->size() > 2) {
    out += ',';
    out.append(*json, 1);
  } else {
    out += '}';
  }
  return out;
}

}  // namespace orvane::shell
