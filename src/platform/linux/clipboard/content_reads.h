// Reading the clipboard as text, as an image, or for the password-manager
// mark, always from what the owner says it offers. Owners are not trusted to
// label their answers: xclip, for one, answers every target with whatever it
// holds, so each answer's type is checked against the target asked for.
#pragma once

#include "platform/linux/clipboard/xlib.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/clipboard/core_names.h"
#include "platform/linux/clipboard/selection_reader.h"
#include "platform/linux/clipboard/x_connection.h"
#include "shell/geometry.h"
#include "shell/result.h"

namespace orvane::x11_clipboard {

// The owner's TARGETS. `known` is false for owners that cannot list them;
// the reads then try the usual targets one by one.
struct TargetList {
  bool known = false;
  std::vector<Atom> atoms;

  bool offers(Atom target) const;
};

ReadResult<TargetList> read_targets(XConnection& connection, SelectionReader& reader);

// UTF8_STRING, else text/plain;charset=utf-8, else STRING (Latin-1);
// the result is always valid UTF-8.
ReadResult<std::string> read_text(XConnection& connection, SelectionReader& reader, const TargetList& targets);

// Turns an image target's bytes into pixels; `Rejected` for an image
// refused by a limit, which ends the read.
using ImageDecoder = std::function<ReadResult<shell::RgbaImage>(std::span<const uint8_t>)>;

// image/png, else a bitmap, decoded to 8-bit RGBA by `decode`.
ReadResult<shell::RgbaImage> read_image(XConnection& connection, SelectionReader& reader, const TargetList& targets,
                                        const ImageDecoder& decode);

// The bytes offered under `target`, as they are; nothing when the owner does
// not list it (owners that cannot list TARGETS are not asked: a guess would
// take any answer for HTML) or answers it with another type.
ReadResult<std::optional<std::string>> read_named(XConnection& connection, SelectionReader& reader,
                                                  const TargetList& targets, const std::string& target);

// True when the owner offers a password-manager hint whose value is
// "secret", or offers one and does not give it.
ReadResult<bool> read_secret_mark(XConnection& connection, SelectionReader& reader, const TargetList& targets);

}  // namespace orvane::x11_clipboard
