// One X connection with the invisible window that requests, receives and
// owns the clipboard, and the atoms the clipboard protocol needs.
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/result.h"

namespace orvane::x11_clipboard {

struct Atoms {
  Atom clipboard, targets, multiple, timestamp, incr, atom, integer;
  Atom utf8_string, text, string, text_plain_utf8;
  Atom image_png, image_bmp, image_x_bmp, image_x_ms_bmp;
  // clipboard::kSecretHintTypes, in that order.
  Atom password_hint, password_hint_text;
  // Where the clock probe appends nothing to learn the server time.
  Atom time_probe;
  // Properties that receive conversions; a few rotate so that a late answer
  // to a request we gave up on cannot be mistaken for the current one.
  std::vector<Atom> transfer;
};

// A property as read from a window. Format-32 data arrives from Xlib as an
// array of `long`, so `bytes` holds `long`s then, not 32-bit words. Held as
// a string: a text of megabytes is then handed on without being copied.
struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  std::string bytes;

  std::span<const uint8_t> as_span() const { return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}; }

  std::vector<Atom> as_atoms() const;
};

class XConnection {
 public:
  // Opens `display_name` ("" means $DISPLAY). Owner changes are watched
  // through XFixes when the server has it and `use_xfixes` is true.
  static Result<std::unique_ptr<XConnection>> open(const std::string& display_name, bool use_xfixes = true);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return display_; }
  Window window() const { return window_; }
  const Atoms& atoms() const { return atoms_; }
  int fd() const { return ConnectionNumber(display_); }

  // True once the connection failed; afterwards it can only be closed.
  bool broken() const { return broken_->load(); }

  bool has_xfixes() const { return xfixes_event_base_ >= 0; }
  int xfixes_event_base() const { return xfixes_event_base_; }

  // The most bytes one ChangeProperty request may carry on this server.
  size_t max_property_bytes() const { return max_property_bytes_; }

  std::string atom_name(Atom atom) const;

  // The atom named `name` (a target such as "text/html"), interned once
  // and remembered for the life of the connection.
  Atom intern(const std::string& name);

  // Reads a whole property in pieces; refuses one larger than `limit` bytes
  // (deleting it, so the sender does not wait on us).
  Result<Property> read_property(Window window, Atom property, bool remove, size_t limit);

 private:
  XConnection() = default;

  Display* display_ = nullptr;
  Window window_ = None;
  Atoms atoms_{};
  std::map<std::string, Atom, std::less<>> interned_;
  int xfixes_event_base_ = -1;
  size_t max_property_bytes_ = 0;
  // Heap-held because Xlib keeps a pointer to it in the exit handler.
  std::unique_ptr<std::atomic<bool>> broken_ = std::make_unique<std::atomic<bool>>(false);
};

}  // namespace orvane::x11_clipboard
