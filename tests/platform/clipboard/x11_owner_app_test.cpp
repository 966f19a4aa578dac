// Which application owns a selection: the owner window's class, else its
// client leader's, else a window of the same client's, else the process's
// name. Real windows on the binary's Xvfb, made on a connection of the
// test's own (a client apart from the one that asks).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "clipboard/ignored_apps.h"
// After gtest, whose names X's macros (None) would break; Xutil.h before
// the folder's xlib.h, which undoes the Status macro Xutil.h needs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/clipboard/selection_owner_app.h"

namespace orvane::x11_clipboard {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

std::string own_process_name() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

class OwnerAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The windows asked about may be gone: an error, not the end of the
    // test (the clipboard service's connections record errors the same way).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    app_.reset(XOpenDisplay(nullptr));
    asker_.reset(XOpenDisplay(nullptr));
    ASSERT_TRUE(app_ && asker_);
  }
  Window window() { return XCreateSimpleWindow(app_.get(), DefaultRootWindow(app_.get()), 0, 0, 10, 10, 0, 0, 0); }
  void set_class(Window window, const char* instance, const char* klass) {
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(klass)};
    XSetClassHint(app_.get(), window, &hint);
  }
  void set_pid(Window window) {
    const long pid = ::getpid();
    XChangeProperty(app_.get(), window, XInternAtom(app_.get(), "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  void set_leader(Window window, Window leader) {
    XChangeProperty(app_.get(), window, XInternAtom(app_.get(), "WM_CLIENT_LEADER", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&leader), 1);
  }
  std::optional<clipboard::OwnerApp> ask(Window owner) {
    XSync(app_.get(), False);
    return selection_owner_app(asker_.get(), owner);
  }

  DisplayHandle app_;
  DisplayHandle asker_;
};

TEST_F(OwnerAppTest, TheOwnersOwnClassNamesIt) {
  const Window owner = window();
  set_class(owner, "gedit", "Gedit");
  set_pid(owner);
  auto app = ask(owner);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, "Gedit");
  EXPECT_EQ(app->aliases, (std::vector<std::string>{"gedit", own_process_name()}));
  EXPECT_EQ(app->pid, ::getpid());
}

TEST_F(OwnerAppTest, AHelperWithoutAClassIsNamedByItsClientLeader) {
  const Window leader = window();
  set_class(leader, "keepassxc", "KeePassXC");
  const Window helper = window();
  set_leader(helper, leader);
  auto app = ask(helper);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, "KeePassXC");
}

TEST_F(OwnerAppTest, AHelperWithNothingIsNamedByAnotherWindowOfItsClient) {
  const Window helper = window();
  const Window main = window();
  set_class(main, "xterm", "XTerm");
  set_pid(main);
  auto app = ask(helper);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, "XTerm");
  EXPECT_EQ(app->pid, ::getpid());
}

TEST_F(OwnerAppTest, WithoutAnyClassTheProcessNameIsTheName) {
  const Window owner = window();
  set_pid(owner);
  auto app = ask(owner);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, own_process_name());
}

TEST_F(OwnerAppTest, NoOwnerOrAWindowThatIsGoneIsNobody) {
  EXPECT_FALSE(ask(None));
  const Window gone = window();
  XDestroyWindow(app_.get(), gone);
  EXPECT_FALSE(ask(gone));
  // A window of a client that says nothing about itself.
  EXPECT_FALSE(ask(window()));
}

}  // namespace
}  // namespace orvane::x11_clipboard
