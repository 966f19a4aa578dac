/*
 * Runs an X client that owns CLIPBOARD and answers requests on a background thread from a fixed
 * map of targets, counting each request. start claims the selection and then starts serve, which
 * drains X events, hands SelectionRequest to answer and PropertyNotify to on_property, and sends
 * any trickled pieces that are due. The destructor stops and joins that thread before the display
 * closes.
 */
#include "support/test_owner.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace orvane::test_support {

Result<std::unique_ptr<TestOwner>> TestOwner::start(std::map<std::string, Answer> answers, Mode mode) {
  std::unique_ptr<TestOwner> owner(new TestOwner);
  owner->display_ = XOpenDisplay(nullptr);
  if (!owner->display_) return fail("the test owner cannot open the display");
  owner->mode_ = mode;
  owner->answers_ = std::move(answers);
  owner->clipboard_ = XInternAtom(owner->display_, "CLIPBOARD", False);
  owner->targets_ = XInternAtom(owner->display_, "TARGETS", False);
  owner->window_ = XCreateSimpleWindow(owner->display_, DefaultRootWindow(owner->display_), 0, 0, 1, 1, 0, 0, 0);
  // Writing to this wakes serve's poll, so the destructor need not wait out its timeout.
  owner->wake_fd_ = eventfd(0, EFD_CLOEXEC);
  // Ownership is taken before the thread starts, so start returns only once the selection is ours.
  if (auto owned = owner->retake(); !owned) return std::unexpected(owned.error());
  // A silent owner never reads its events: requests just pile up.
  if (mode != Mode::Silent) owner->thread_ = std::thread([raw = owner.get()] { raw->serve(); });
  return owner;
}

TestOwner::~TestOwner() {
  stopping_ = true;
  const uint64_t one = 1;
  if (wake_fd_ >= 0) [[maybe_unused]]
    auto n = write(wake_fd_, &one, sizeof one);
  // Joined before XCloseDisplay, because the serve thread uses the display until it sees
  // stopping_.
  if (thread_.joinable()) thread_.join();
  if (display_) XCloseDisplay(display_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

orvane::Status TestOwner::retake() {
  XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
  if (XGetSelectionOwner(display_, clipboard_) != window_) return fail("the test owner could not own CLIPBOARD");
  return {};
}

int TestOwner::requests_for(const std::string& target) {
  std::lock_guard lock(mutex_);
  // A target that was never requested reads as 0.
  return counts_[target];
}

void TestOwner::serve() {
  while (!stopping_) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionRequest) answer(event.xselectionrequest);
      if (event.type == PropertyNotify) on_property(event.xproperty);
    }
    send_due_pieces();
    pollfd descriptors[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // While trickles are pending, serve wakes every 50 ms, so a due piece goes out even if no X
    // event arrives.
    poll(descriptors, 2, trickles_.empty() ? 1000 : 50);
  }
}

void TestOwner::answer(const XSelectionRequestEvent& request) {
  char* name = XGetAtomName(display_, request.target);
  const std::string target = name ? name : "";
  if (name) XFree(name);
  {
    std::lock_guard lock(mutex_);
    // Counted before any mode check, so an ignored or withheld request still shows in
    // requests_for.
    counts_[target]++;
  }
  if (mode_ == Mode::IgnoresFirstRequest && !ignored_one_) {
    ignored_one_ = true;
    // No SelectionNotify is sent: the requestor hears nothing and must ask again.
    return;
  }
  Atom property = request.property;
  if (request.target == targets_) {
    // TARGETS lists itself and every key of answers, including those marked never.
    std::vector<long> atoms{static_cast<long>(targets_)};
    for (const auto& [offered, unused] : answers_) {
      atoms.push_back(static_cast<long>(XInternAtom(display_, offered.c_str(), False)));
    }
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  } else if (auto it = answers_.find(target); it != answers_.end() && it->second.never) {
    return;
  } else if (it != answers_.end() && mode_ == Mode::Trickles) {
    // Announce the size; the requestor's delete of the property asks for
    // each piece.
    XSelectInput(display_, request.requestor, PropertyChangeMask);
    const long size = static_cast<long>(it->second.data.size());
    // The INCR property holds the total size as one 32-bit item; the data follow in later pieces.
    XChangeProperty(display_, request.requestor, property, XInternAtom(display_, "INCR", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    trickles_.push_back({request.requestor,
                         property,
                         XInternAtom(display_, it->second.type.c_str(), False),
                         it->second.data,
                         0,
                         false,
                         {}});
  } else if (it != answers_.end()) {
    const Atom type = XInternAtom(display_, it->second.type.c_str(), False);
    XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->second.data.data()),
                    static_cast<int>(it->second.data.size()));
  } else {
    // A target with no answer is refused with property None.
    property = None;
  }
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = property;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

void TestOwner::on_property(const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return;
  for (Trickle& trickle : trickles_) {
    if (trickle.requestor == event.window && trickle.property == event.atom && !trickle.asked) {
      trickle.asked = true;
      // Each piece goes out one second after the requestor asks for it; asked stops a second
      // delete from moving that time.
      trickle.due = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
  }
}

void TestOwner::send_due_pieces() {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = trickles_.begin(); it != trickles_.end();) {
    if (!it->asked || now < it->due) {
      ++it;
      continue;
    }
    // This is zero once all the data are sent, and that empty piece ends the transfer: 1000 bytes
    // go out as 62 pieces of 16, one of 8 and the empty one, about 64 seconds.
    const size_t count = std::min(kTrickleBytes, it->data.size() - it->offset);
    XChangeProperty(display_, it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data.data() + it->offset), static_cast<int>(count));
    XFlush(display_);
    it->offset += count;
    it->asked = false;
    // A trickle is removed only after its empty final piece.
    it = count == 0 ? trickles_.erase(it) : it + 1;
  }
}

}  // namespace orvane::test_support
