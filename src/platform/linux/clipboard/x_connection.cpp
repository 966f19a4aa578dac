/*
 * Opens one X connection, interns the clipboard protocol's atoms in a single request, creates the
 * hidden window that carries transfer properties and owns the selection, and reads window
 * properties in pieces. open() hands the display to the error handlers before any request, so a
 * protocol error or a lost connection raises the shared broken flag instead of ending the process;
 * read_property and intern check that flag after talking to the server. The destructor destroys
 * the window, closes the display and then drops it from the error registry.
 */
#include "platform/linux/clipboard/x_connection.h"

#include "platform/linux/clipboard/xlib.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "clipboard/secret_hint.h"
#include "platform/linux/clipboard/x_error_handlers.h"

namespace orvane::x11_clipboard {
namespace {

// Frees Xlib-allocated buffers; held in a unique_ptr, they are released on every return path.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data) XFree(data);
  }
};

// Room left in a request for the ChangeProperty header and some slack.
constexpr size_t kRequestHeaderSlack = 64;
// Asked for per GetProperty round trip, in 32-bit units (16 MiB).
constexpr long kReadPieceUnits = 4L << 20;
// Number of _ORVANE_SELECTION_n properties appended to the names below; their atoms become
// atoms.transfer.
constexpr int kTransferProperties = 4;

// Size of one item in the buffer Xlib returns, not on the wire: with 64-bit long, 3 format-32
// items take 24 bytes here but 12 on the wire.
size_t bytes_per_item(int format) { return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1; }

}  // namespace

// Empty for any format but 32; each long is masked to 32 bits because X atoms are 32-bit values.
std::vector<Atom> Property::as_atoms() const {
  std::vector<Atom> atoms;
  if (format != 32) return atoms;
  atoms.resize(items);
  for (unsigned long i = 0; i < items; ++i) {
    long value = 0;
    std::memcpy(&value, bytes.data() + i * sizeof(long), sizeof(long));
    atoms[i] = static_cast<Atom>(static_cast<unsigned long>(value) & 0xFFFFFFFFul);
  }
  return atoms;
}

Result<std::unique_ptr<XConnection>> XConnection::open(const std::string& display_name, bool use_xfixes) {
  // An empty name passes nullptr, so Xlib falls back to $DISPLAY.
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (!display) {
    const char* env = std::getenv("DISPLAY");
    // The error names the display that was asked for, else $DISPLAY, else says DISPLAY is unset.
    const std::string name = !display_name.empty() ? display_name : env ? env : "";
    return fail(name.empty() ? "cannot open the X display: DISPLAY is not set"
                             : "cannot open the X display \"" + name + "\"");
  }
  std::unique_ptr<XConnection> connection(new XConnection);
  connection->display_ = display;
  // Adopted before the first request, so errors while interning are recorded rather than fatal.
  adopt_display(display, connection->broken_.get());

  std::vector<std::string> names = {"CLIPBOARD",
                                    "TARGETS",
                                    "MULTIPLE",
                                    "TIMESTAMP",
                                    "INCR",
                                    "UTF8_STRING",
                                    "TEXT",
                                    "text/plain;charset=utf-8",
                                    "image/png",
                                    "image/bmp",
                                    "image/x-bmp",
                                    "image/x-MS-bmp",
                                    std::string(clipboard::kSecretHintTypes[0]),
                                    std::string(clipboard::kSecretHintTypes[1]),
                                    "_ORVANE_TIME_PROBE"};
  // These come after the 15 fixed names, which must stay in the same order as the slots below.
  for (int i = 0; i < kTransferProperties; ++i) names.push_back("_ORVANE_SELECTION_" + std::to_string(i));
  std::vector<char*> pointers;
  for (auto& name : names) pointers.push_back(name.data());
  std::vector<Atom> values(names.size());
  if (!XInternAtoms(display, pointers.data(), static_cast<int>(pointers.size()), False, values.data()) ||
      connection->broken()) {
    return fail("cannot intern the clipboard atoms");
  }
  auto& a = connection->atoms_;
  size_t i = 0;
  // Fills the fixed slots in list order; i ends at 15, and every value after that becomes a
  // transfer atom.
  for (Atom* slot : {&a.clipboard, &a.targets, &a.multiple, &a.timestamp, &a.incr, &a.utf8_string, &a.text,
                     &a.text_plain_utf8, &a.image_png, &a.image_bmp, &a.image_x_bmp, &a.image_x_ms_bmp,
                     &a.password_hint, &a.password_hint_text, &a.time_probe}) {
    *slot = values[i++];
  }
  a.transfer.assign(values.begin() + static_cast<long>(i), values.end());
  // Predefined atoms need no interning.
  a.atom = XA_ATOM;
  a.integer = XA_INTEGER;
  a.string = XA_STRING;

  // InputOnly and never mapped: it exists only to carry properties and to
  // be the selection's owner.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  connection->window_ = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                                      CopyFromParent, CWEventMask, &attributes);

  int event_base = 0, error_base = 0;
  if (use_xfixes && XFixesQueryExtension(display, &event_base, &error_base)) {
    int major = 5, minor = 0;
    // The server treats a client that never asked for a version as knowing
    // none of the requests.
    XFixesQueryVersion(display, &major, &minor);
    // Selection input needs XFixes 1.0 or later; otherwise xfixes_event_base_ stays -1 and
    // has_xfixes() is false.
    if (major >= 1) {
      XFixesSelectSelectionInput(display, connection->window_, a.clipboard,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
      connection->xfixes_event_base_ = event_base;
    }
  }

  const long extended = XExtendedMaxRequestSize(display);
  const long units = extended > 0 ? extended : XMaxRequestSize(display);
  // Request sizes are in 4-byte units: 65535 units give 262140 bytes, less 64 of slack, 262076.
  connection->max_property_bytes_ = static_cast<size_t>(units) * 4 - kRequestHeaderSlack;

  // Waits for the server to process every setup request, so any error from them has raised broken
  // before it is checked.
  XSync(display, False);
  if (connection->broken()) return fail("the X connection failed while it was being set up");
  return connection;
}

XConnection::~XConnection() {
  if (!display_) return;
  // The window is destroyed only while the connection can still carry the request.
  if (!broken() && window_ != None) XDestroyWindow(display_, window_);
  // Safe on a broken connection too: Xlib then skips the final round trip.
  XCloseDisplay(display_);
  forget_display(display_);
}

std::string XConnection::atom_name(Atom atom) const {
  if (atom == None) return "None";
  std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display_, atom));
  return name ? std::string(name.get()) : "atom " + std::to_string(atom);
}

Result<Property> XConnection::read_property(Window window, Atom property, bool remove, size_t limit) {
  Property result;
  long offset = 0;
  // offset counts 32-bit units, as GetProperty expects; each round trip asks for up to 16 MiB.
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* raw = nullptr;
    const int status = XGetWindowProperty(display_, window, property, offset, kReadPieceUnits, remove ? True : False,
                                          AnyPropertyType, &type, &format, &items, &after, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (broken()) return fail("the X connection was lost");
    if (status != Success) return fail("cannot read a window property");
    // A missing property returns what has been gathered so far, which is an empty Property with
    // type None on the first piece.
    if (type == None) return result;
    if (offset == 0) {
      result.type = type;
      result.format = format;
      // The whole size is known from the first piece; room for it at once
      // spares the copies of a growing buffer (a large text's read would
      // otherwise peak near twice its size).
      if (format == 8 && items + after <= limit) result.bytes.reserve(items + after);
    } else if (type != result.type || format != result.format) {
      return fail("a window property changed while it was read");
    }
    const size_t piece = items * bytes_per_item(format);
    const size_t wire_piece = items * static_cast<size_t>(format / 8);
    // after counts bytes still on the server, so an oversized property is refused at its first
    // piece: a 4 MiB piece with 20 MiB after fails a 10 MiB limit at once.
    if (result.bytes.size() + piece + after > limit) {
      XDeleteProperty(display_, window, property);
      return fail("the clipboard content is too large");
    }
    if (piece > 0) result.bytes.append(reinterpret_cast<const char*>(data.get()), piece);
    result.items += items;
    if (after == 0) return result;
    // The next offset needs whole 32-bit units of wire data; an empty or ragged piece would leave
    // it stuck or misaligned.
    if (wire_piece == 0 || wire_piece % 4 != 0) return fail("a window property arrived in a broken shape");
    offset += static_cast<long>(wire_piece / 4);
  }
}

Atom XConnection::intern(const std::string& name) {
  if (auto found = interned_.find(name); found != interned_.end()) return found->second;
  const Atom atom = XInternAtom(display_, name.c_str(), False);
  // Only a valid atom from a healthy connection is cached, so a failed lookup is tried again next
  // time.
  if (atom != None && !broken()) interned_.emplace(name, atom);
  return atom;
}

}  // namespace orvane::x11_clipboard
