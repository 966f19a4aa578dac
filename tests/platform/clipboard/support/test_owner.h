// A small X client that owns CLIPBOARD with fixed answers, or never answers
// at all, and counts what it was asked.
#pragma once


#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/clipboard/xlib.h"
#include "shell/result.h"

namespace orvane::test_support {

class TestOwner {
 public:
  struct Answer {
    std::string type;
    std::string data;
  };
  enum class Mode { Answers, Silent };

  // Owns CLIPBOARD before returning. TARGETS is answered from `answers`.
  static Result<std::unique_ptr<TestOwner>> start(std::map<std::string, Answer> answers, Mode mode = Mode::Answers);
  ~TestOwner();

  // How many requests for `target` arrived.
  int requests_for(const std::string& target);
  // Takes ownership again, as an application does when its content changes.
  orvane::Status retake();

 private:
  TestOwner() = default;
  void serve();
  void answer(const XSelectionRequestEvent& request);

  Display* display_ = nullptr;
  Window window_ = None;
  Atom clipboard_ = None;
  Atom targets_ = None;
  Mode mode_ = Mode::Answers;
  std::map<std::string, Answer> answers_;
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::atomic<bool> stopping_{false};
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace orvane::test_support
