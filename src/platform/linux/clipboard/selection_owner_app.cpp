// Xutil.h before xlib.h, which undoes Xlib's `Status` macro that it needs,
// and our own `Status` before either.
#include "clipboard/ignored_apps.h"
// (keep the order)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/clipboard/selection_owner_app.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/clipboard/x_resource_mask.h"

namespace orvane::x11_clipboard {
namespace {

// Lets unique_ptr release buffers that Xlib allocated, with XFree. A null pointer is skipped, so a
// missing hint string or an empty result can be held as well.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data) XFree(data);
  }
};

struct ClassName {
  std::string instance;
  std::string klass;
};

// Reads WM_CLASS. Both strings go into unique_ptrs at once, so they are freed on every return. A
// missing half becomes an empty string. A class with both halves empty counts as no class, so the
// search goes on.
std::optional<ClassName> class_of(Display* display, Window window) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return std::nullopt;
  const std::unique_ptr<char, XFreeDeleter> name(hint.res_name);
  const std::unique_ptr<char, XFreeDeleter> klass(hint.res_class);
  ClassName found{name ? name.get() : "", klass ? klass.get() : ""};
  if (found.instance.empty() && found.klass.empty()) return std::nullopt;
  return found;
}

// A format-32 property holding one value (a window or a process id).
std::optional<unsigned long> cardinal_of(Display* display, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  // Asks for exactly one 32-bit item. Any other type or format, or no item at all, gives nullopt.
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format, &count, &after, &raw) !=
      Success) {
    return std::nullopt;
  }
  const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (!data || actual != type || format != 32 || count < 1) return std::nullopt;
  // Format-32 properties come as arrays of long.
  return *reinterpret_cast<unsigned long*>(data.get());
}

// Gives an empty string when the file cannot be read, for example when the process is gone.
std::string process_name(unsigned long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::vector<Window> children_of(Display* display, Window window) {
  Window root = None;
  Window parent = None;
  Window* raw = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &raw, &count) == 0) return {};
  // The list is copied into the vector before the deleter frees Xlib's buffer.
  const std::unique_ptr<Window, XFreeDeleter> children(raw);
  return children ? std::vector<Window>(children.get(), children.get() + count) : std::vector<Window>{};
}

// Gathers the first pid and the first class seen over the windows searched. Neither is overwritten
// once found, so the pid may come from an earlier window than the class.
struct Search {
  Display* display;
  Atom pid_atom;
  std::optional<ClassName> klass;
  std::optional<unsigned long> pid;

  // Notes what `window` says; true once a class is known.
  bool look_at(Window window) {
    if (!pid) pid = cardinal_of(display, window, pid_atom, XA_CARDINAL);
    if (!klass) klass = class_of(display, window);
    return klass.has_value();
  }
};

}  // namespace

std::optional<clipboard::OwnerApp> selection_owner_app(Display* display, Window owner) {
  if (owner == None) return std::nullopt;
  XWindowAttributes attributes;
  // Besides rejecting windows the server no longer knows, this gives the root needed for the tree
  // walk below.
  if (XGetWindowAttributes(display, owner, &attributes) == 0) return std::nullopt;
  Search search{display, XInternAtom(display, "_NET_WM_PID", False), std::nullopt, std::nullopt};
  if (!search.look_at(owner)) {
    const Atom leader_atom = XInternAtom(display, "WM_CLIENT_LEADER", False);
    // A window that is its own leader was already examined just above.
    if (auto leader = cardinal_of(display, owner, leader_atom, XA_WINDOW); leader && *leader != owner) {
      search.look_at(*leader);
    }
  }
  if (!search.klass) {
    // Windows of one client share the bits above the resource mask.
    const XID mask = x_resource_mask(display);
    // With a mask of 0x1FFFFF, windows 0x3A00004 and 0x3A00017 both reduce to 0x3A00000, so they
    // count as the same client.
    const auto same_client = [&](Window window) { return (window & ~mask) == (owner & ~mask); };
    // The walk stops at the first window of the owner's client that has a class: first a top-level
    // window, then its children one level down. `found` carries the inner loop's break out to the
    // outer loop.
    for (Window top : children_of(display, attributes.root)) {
      if (same_client(top) && search.look_at(top)) break;
      bool found = false;
      for (Window child : children_of(display, top)) {
        if (same_client(child) && search.look_at(child)) {
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  clipboard::OwnerApp app;
  // A pid of 0 stands for one that could not be found.
  app.pid = search.pid ? static_cast<long>(*search.pid) : 0;
  const std::string process = search.pid ? process_name(*search.pid) : std::string();
  if (search.klass) {
    // The class half is preferred as the name. The instance and the process name become aliases
    // only when they differ from it. For example, class "Notes", instance "notes" and process
    // "notes-bin" give the name "Notes" and the aliases "notes" and "notes-bin".
    app.name = search.klass->klass.empty() ? search.klass->instance : search.klass->klass;
    if (!search.klass->instance.empty() && search.klass->instance != app.name) {
      app.aliases.push_back(search.klass->instance);
    }
    if (!process.empty() && process != app.name) app.aliases.push_back(process);
  } else {
    app.name = process;
  }
  // Nothing is returned when neither a class nor a readable process name turned up.
  if (app.name.empty()) return std::nullopt;
  return app;
}

}  // namespace orvane::x11_clipboard
