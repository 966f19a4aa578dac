// A line to the Orvane instance already running for this user: how another
// process (the command line, a second start) asks it to do something. Every
// call gives up after kAnswerDeadline, so a frozen instance never hangs the
// caller.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace orvane::shell {

inline constexpr std::chrono::milliseconds kAnswerDeadline{2000};

struct InstanceError {
  enum class Kind {
    NotRunning,    // nobody holds the application's bus name
    NotAnswering,  // the holder did not answer in time (stopped, hung)
    Foreign,       // another program holds the name
    Refused,       // the instance answered with an error
  };
  Kind kind;
  std::string message;  // one line, for the user
};

using InstanceStatus = std::expected<void, InstanceError>;

class InstanceLink {
 public:
  virtual ~InstanceLink() = default;
  // Answers once the instance's main loop has answered.
  virtual InstanceStatus ping() = 0;
  virtual InstanceStatus toggle_panel() = 0;
  // The history was changed behind the page's back: it lists it again.
  virtual InstanceStatus history_changed() = 0;
  // Puts an entry on the clipboard: `content_type` "text" or "image"
  // (`content` then base64 of a PNG). Any bytes of any size: the content
  // travels as a file, not in the message, and the answer is awaited longer
  // for a large one.
  virtual InstanceStatus copy(const std::string& content_type, const std::string& content) = 0;
  // Pauses or resumes capture as the tray menu does (stored, shown, told).
  virtual InstanceStatus set_capture_paused(bool paused) = 0;
};

// The D-Bus names under which the running instance answers.
inline constexpr const char* kInstanceObjectPath = "/app/orvane/Orvane/Instance";
inline constexpr const char* kInstanceInterface = "app.orvane.Orvane.Instance";

}  // namespace orvane::shell
