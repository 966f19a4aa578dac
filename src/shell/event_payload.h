// An event's payload on its way to the page.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::shell {

// JSON text, with at most one string member kept apart from it: a capture's
// content runs to a hundred megabytes, and kept apart it is neither copied
// into the text nor escaped, and the page can read it as it is.
struct EventPayload {
  // The payload, or every member but the one kept apart (an object then).
  std::shared_ptr<const std::string> json;
  // The member kept apart, when there is one; valid UTF-8.
  std::string text_member;
  std::shared_ptr<const std::string> text;

  // The whole payload as JSON text.
  std::string whole_json() const;
};

// `text` cut into consecutive slices of at most `at_most` bytes (at least
// 4), each ending where a character ends, so each is valid UTF-8 on its own
// when the text is.
std::vector<std::string_view> utf8_slices(std::string_view text, size_t at_most);

}  // namespace orvane::shell
