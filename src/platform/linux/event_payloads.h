// Event payload texts too large to pass as a script argument. WebKit copies
// an argument three times over in this process on its way to the page (a
// script string, its serialised form, the message): a 100 MB capture took
// 300 MB more here for that alone, and more for text outside ASCII. A large
// text is served instead, under the page's own origin, as it is (not
// escaped into JSON), and the page reads it as it would read a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::platform {

// Texts from this size on are served rather than passed.
inline constexpr size_t kServeEventPayloadsFrom = size_t{256} << 10;

// Where the page's origin serves them: kEventPayloadPath followed by a number.
inline constexpr std::string_view kEventPayloadPath = "/__event/";

// Main thread only: WebKit asks for the scheme's resources there, and events
// are delivered there.
class EventPayloads {
 public:
  // Offers `text` until it is taken or withdrawn; answers the path it is
  // served under.
  std::string offer(std::shared_ptr<const std::string> text);
  // The text served under `path`, once; null when there is none.
  std::shared_ptr<const std::string> take(std::string_view path);
  // The page never asked (it went away, or the call failed before).
  void withdraw(std::string_view path);

 private:
  uint64_t last_ = 0;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> offered_;
};

// The process's one set, shared by the page bridge and the scheme.
EventPayloads& event_payloads();

}  // namespace orvane::platform
