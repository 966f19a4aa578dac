// Holds back what the user types while a paste is under way, and replays it
// afterwards in order, so that words typed right after choosing an entry
// land after the pasted text rather than before it (or in the hidden panel).
// The keyboard is grabbed on the root window, so every key comes to us
// whichever window has the focus; a GDK filter takes the key events before
// GTK sees them. Main thread only.
#pragma once

#include <vector>

// Xlib stays out of this header (it is included by the application object).
struct _XDisplay;

namespace orvane::x11_keys {

class TypingHold {
 public:
  explicit TypingHold(_XDisplay* display) : display_(display) {}
  ~TypingHold();
  TypingHold(const TypingHold&) = delete;
  TypingHold& operator=(const TypingHold&) = delete;

  // Starts holding keys back. False when the keyboard could not be grabbed
  // (another client holds it): keys then go where the focus is, as usual.
  bool start();
  // Lets synthetic keys through to the focused window: the grab is given up
  // for the length of `type`, and taken again right after. The server is
  // grabbed meanwhile, so keys another client fakes (a remote desktop, an
  // on-screen keyboard) cannot slip into that gap and land before the paste.
  template <typename Type>
  auto let_through(Type&& type) {
    pause();
    struct Resume {
      TypingHold& hold;
      ~Resume() { hold.resume(); }
    } resume_after{*this};
    return type();
  }
  // Stops holding and types what was held, in the order it came.
  void release();

  bool holding() const { return holding_; }

 private:
  struct HeldKey {
    unsigned int keycode;
    bool press;
  };
  friend struct TypingHoldFilter;
  bool grab();
  void pause();
  void resume();
  void ungrab_server();

  _XDisplay* display_;
  bool holding_ = false;
  bool grabbed_ = false;
  bool server_grabbed_ = false;
  std::vector<HeldKey> held_;
};

}  // namespace orvane::x11_keys
