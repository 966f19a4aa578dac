#include "platform/linux/clipboard/content_reads.h"

#include "platform/linux/clipboard/xlib.h"

#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "clipboard/secret_hint.h"
#include "platform/linux/clipboard/text_encoding.h"

namespace orvane::x11_clipboard {
namespace {

bool must_stop(const ReadError& error) {
  // Another target would only wait for the same silent owner again, or
  // ignore why the read was cut short.
  return is_transient(error.kind);
}

std::vector<Atom> offered_among(const TargetList& targets, std::initializer_list<Atom> wanted) {
  std::vector<Atom> result;
  for (Atom atom : wanted) {
    if (!targets.known || targets.offers(atom)) result.push_back(atom);
  }
  return result;
}

// The answer for `target`, refused unless it is 8-bit data of that very type.
ReadResult<Property> read_exactly(XConnection& connection, SelectionReader& reader, Atom target) {
  auto property = reader.read(target);
  if (!property) return property;
  if (property->type != target || property->format != 8) {
    return read_failure(ReadError::Kind::Invalid, "the clipboard owner answered " + connection.atom_name(target) +
                                                      " with " + connection.atom_name(property->type));
  }
  return property;
}

}  // namespace

bool TargetList::offers(Atom target) const { return std::find(atoms.begin(), atoms.end(), target) != atoms.end(); }

ReadResult<TargetList> read_targets(XConnection& connection, SelectionReader& reader) {
  const Atoms& a = connection.atoms();
  const Window owner = XGetSelectionOwner(connection.display(), a.clipboard);
  if (connection.broken()) return read_failure(ReadError::Kind::ConnectionLost, "the X connection was lost");
  if (owner == None) return read_failure(ReadError::Kind::Absent, "the clipboard is empty");

  auto property = reader.read(a.targets);
  if (!property) {
    if (property.error().kind == ReadError::Kind::Refused || property.error().kind == ReadError::Kind::Invalid) {
      return TargetList{};
    }
    return std::unexpected(property.error());
  }
  // Some owners answer TARGETS with their data; their list is unknown.
  if ((property->type != XA_ATOM && property->type != a.targets) || property->format != 32) return TargetList{};
  return TargetList{true, property->as_atoms()};
}

ReadResult<std::string> read_text(XConnection& connection, SelectionReader& reader, const TargetList& targets) {
  const Atoms& a = connection.atoms();
  const auto candidates = offered_among(targets, {a.utf8_string, a.text_plain_utf8, a.string});
  if (candidates.empty()) return read_failure(ReadError::Kind::Absent, "the clipboard holds no text");
  ReadError last{ReadError::Kind::Absent, "the clipboard holds no text"};
  for (Atom target : candidates) {
    auto property = read_exactly(connection, reader, target);
    if (!property) {
      if (must_stop(property.error())) return std::unexpected(property.error());
      last = property.error();
      continue;
    }
    if (target == a.string) return latin1_to_utf8(property->bytes);
    // Valid UTF-8 (nearly always) is handed on as it was read.
    if (base::is_valid_utf8(property->bytes)) return std::move(property->bytes);
    return base::to_valid_utf8(property->bytes);
  }
  return std::unexpected(last);
}

ReadResult<shell::RgbaImage> read_image(XConnection& connection, SelectionReader& reader, const TargetList& targets,
                                        const ImageDecoder& decode) {
  const Atoms& a = connection.atoms();
  const auto candidates = targets.known
                              ? offered_among(targets, {a.image_png, a.image_bmp, a.image_x_bmp, a.image_x_ms_bmp})
                              : std::vector<Atom>{a.image_png};
  if (candidates.empty()) return read_failure(ReadError::Kind::Absent, "the clipboard holds no image");
  ReadError last{ReadError::Kind::Absent, "the clipboard holds no image"};
  for (Atom target : candidates) {
    auto property = read_exactly(connection, reader, target);
    if (!property) {
      if (must_stop(property.error())) return std::unexpected(property.error());
      last = property.error();
      continue;
    }
    auto image = decode(property->as_span());
    if (image) return std::move(*image);
    if (image.error().kind == ReadError::Kind::Rejected) return image;
    last = image.error();
  }
  return std::unexpected(last);
}

ReadResult<std::optional<std::string>> read_named(XConnection& connection, SelectionReader& reader,
                                                  const TargetList& targets, const std::string& target) {
  if (!targets.known) return std::optional<std::string>();
  const Atom atom = connection.intern(target);
  if (atom == None || !targets.offers(atom)) return std::optional<std::string>();
  auto property = read_exactly(connection, reader, atom);
  if (!property) {
    if (must_stop(property.error())) return std::unexpected(property.error());
    return std::optional<std::string>();
  }
  return std::optional<std::string>(std::move(property->bytes));
}

ReadResult<bool> read_secret_mark(XConnection& connection, SelectionReader& reader, const TargetList& targets) {
  const Atoms& a = connection.atoms();
  if (!targets.known) return false;
  for (Atom hint : {a.password_hint, a.password_hint_text}) {
    if (!targets.offers(hint)) continue;
    // An owner that offers the hint and then does not give it (no answer in
    // time, a refusal, a malformed one) is taken at its offer: whatever
    // else it holds may be a password.
    // A transient failure goes back as such, so the read counts as not
    // settled and is made again.
    auto property = reader.read(hint);
    if (!property && is_transient(property.error().kind)) return std::unexpected(property.error());
    if (!property || property->format != 8) return true;
    if (clipboard::hint_says_secret(property->bytes)) return true;
  }
  return false;
}

}  // namespace orvane::x11_clipboard
