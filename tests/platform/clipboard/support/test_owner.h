// A small X client that owns CLIPBOARD with fixed answers and counts what
// it was asked; also the hostile owners real desktops have: one that never
// answers, one that ignores its first request, one that answers a target
// it lists never, one that trickles its answer in INCR pieces of 16 bytes a
// second.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/clipboard/xlib.h"
#include "shell/result.h"

namespace orvane::test_support {

class TestOwner {
 public:
  struct Answer {
    std::string type;
    std::string data;
    // Listed in TARGETS, never answered (as a password manager's hint that
    // is offered and then not given).
    bool never = false;
  };
  enum class Mode { Answers, Silent, IgnoresFirstRequest, Trickles };
  // Trickles: this many bytes per piece, one piece a second.
  static constexpr size_t kTrickleBytes = 16;

  // Owns CLIPBOARD before returning. TARGETS is answered from `answers`.
  static Result<std::unique_ptr<TestOwner>> start(std::map<std::string, Answer> answers, Mode mode = Mode::Answers);
  ~TestOwner();

  // How many requests for `target` arrived.
  int requests_for(const std::string& target);
  // Takes ownership again, as an application does when its content changes.
  orvane::Status retake();

 private:
  TestOwner() = default;
  struct Trickle {
    Window requestor;
    Atom property;
    Atom type;
    std::string data;
    size_t offset = 0;
    bool asked = false;  // the requestor deleted the property: it wants more
    std::chrono::steady_clock::time_point due;
  };
  void serve();
  void answer(const XSelectionRequestEvent& request);
  void on_property(const XPropertyEvent& event);
  void send_due_pieces();

  Display* display_ = nullptr;
  Window window_ = None;
  Atom clipboard_ = None;
  Atom targets_ = None;
  Mode mode_ = Mode::Answers;
  std::map<std::string, Answer> answers_;
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::atomic<bool> stopping_{false};
  bool ignored_one_ = false;
  std::vector<Trickle> trickles_;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace orvane::test_support
