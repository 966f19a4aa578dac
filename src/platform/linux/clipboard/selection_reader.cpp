/*
 * Asks the selection owner for one target, then pumps events until its answer arrives. It reads
 * that answer, or collects the pieces of an INCR transfer. The dispatcher's two callbacks only set
 * `notify_` and `new_value_`. `read` and `receive_incremental` clear those flags before each wait.
 * `watched_property_` decides which property's new values count, and it goes back to None on every
 * way out, so later events are ignored. Every failure becomes one ReadError kind: a lost
 * connection, a cancelled read, a timeout, a refusal or unreadable data.
 */
#include "platform/linux/clipboard/selection_reader.h"

#include <algorithm>
#include <cstring>

namespace orvane::x11_clipboard {

SelectionReader::SelectionReader(XConnection& connection, EventPump& pump, std::chrono::milliseconds stall_timeout,
                                 std::chrono::milliseconds read_deadline, size_t size_limit,
                                 std::function<bool()> cancelled)
    : connection_(connection),
      pump_(pump),
      stall_timeout_(stall_timeout),
      read_deadline_(read_deadline),
      size_limit_(size_limit),
      cancelled_(std::move(cancelled)) {}

// Keeps only the latest notification for our window. Whether it answers the read in progress is
// decided later, by `answered` in `read`.
void SelectionReader::on_selection_notify(const XSelectionEvent& event) {
  if (event.requestor == connection_.window()) notify_ = event;
}

// Only the property of the read in progress counts. With no read running `watched_property_` is
// None, so the None check keeps stray events from setting the flag.
void SelectionReader::on_property_new_value(Atom property) {
  if (property == watched_property_ && property != None) new_value_ = true;
}

// The stall deadline starts again at each call but never passes `give_up`. For example, with a 2 s
// stall timeout and a 10 s read deadline, a wait begun 9 s into the read lasts at most 1 s.
// Cancellation wins even if `done` became true in the same pump.
bool SelectionReader::wait_for(const std::function<bool()>& done, Clock::time_point give_up) {
  const auto stalled_at = std::min(Clock::now() + stall_timeout_, give_up);
  const bool cancellable = static_cast<bool>(cancelled_);
  return pump_.pump_until([&] { return done() || (cancellable && cancelled_()); }, stalled_at) &&
         !(cancellable && cancelled_());
}

// The broken connection is checked first: a wait that ran out because the connection died would
// otherwise be reported as a timeout.
ReadError SelectionReader::why_it_ended(const std::string& what) const {
  if (connection_.broken()) return {ReadError::Kind::ConnectionLost, "the X connection was lost"};
  if (cancelled_ && cancelled_()) return {ReadError::Kind::Aborted, "the read was cut short (" + what + ")"};
  return {ReadError::Kind::TimedOut, "the clipboard owner did not answer in time (" + what + ")"};
}

ReadResult<Property> SelectionReader::read(Atom target) {
  Display* display = connection_.display();
  const Window window = connection_.window();
  const Atoms& atoms = connection_.atoms();
  // Each read takes the next transfer atom in turn, so a late answer to an earlier read lands on a
  // different property. With four atoms, reads 0 to 4 use atoms 0, 1, 2, 3 and then 0 again.
  const Atom property = atoms.transfer[next_property_++ % atoms.transfer.size()];

  // Clears any value left from before, so that only the owner's write for this request is read as
  // the answer.
  XDeleteProperty(display, window, property);
  notify_.reset();
  watched_property_ = property;
  new_value_ = false;
  const Atom selection = selection_ != None ? selection_ : atoms.clipboard;
  XConvertSelection(display, selection, target, property, window, CurrentTime);
  XFlush(display);

  const auto give_up = Clock::now() + read_deadline_;
  // A notify whose property is None is a refusal, and it still ends the wait; it is reported just
  // below.
  const auto answered = [&] {
    return notify_ && notify_->selection == selection && notify_->target == target &&
           (notify_->property == property || notify_->property == None);
  };
  if (!wait_for(answered, give_up)) {
    watched_property_ = None;
    return std::unexpected(why_it_ended(connection_.atom_name(target)));
  }
  if (notify_->property == None) {
    watched_property_ = None;
    return read_failure(ReadError::Kind::Refused,
                        "the clipboard owner refused to give " + connection_.atom_name(target));
  }

  // The owner announces INCR with a property write before its answer; that
  // write must not count as the first piece.
  new_value_ = false;
  // Reading with delete set removes the property. For an INCR answer that removal is the signal
  // asking the owner for the first piece.
  auto first = connection_.read_property(window, property, true, size_limit_);
  if (!first) {
    watched_property_ = None;
    const auto kind = connection_.broken() ? ReadError::Kind::ConnectionLost : ReadError::Kind::Invalid;
    return read_failure(kind, first.error());
  }
  if (first->type == atoms.incr) {
    // The owner announces the size (a lower bound, says the protocol);
    // taking room for it at once spares the copies of a growing buffer.
    long announced = 0;
    // The size is taken only from a well-formed announcement, and it is copied rather than cast,
    // since the bytes need not be aligned for a long.
    if (first->format == 32 && first->bytes.size() >= sizeof(long)) {
      std::memcpy(&announced, first->bytes.data(), sizeof(long));
    }
    // The reservation is capped at `size_limit_`, so a huge announcement cannot reserve more than
    // a read may hold. A zero or negative announcement reserves nothing.
    const size_t expected = announced > 0 ? std::min(static_cast<size_t>(announced), size_limit_) : 0;
    return receive_incremental(property, expected, give_up);
  }
  watched_property_ = None;
  // A property of type None means the owner said it answered but left nothing there.
  if (first->type == None) {
    return read_failure(ReadError::Kind::Refused,
                        "the clipboard owner answered without data for " + connection_.atom_name(target));
  }
  return std::move(*first);
}

ReadResult<Property> SelectionReader::receive_incremental(Atom property, size_t expected_size,
                                                          Clock::time_point give_up) {
  // Deleting the INCR property (done by the read above) asks for the first
  // piece; each later delete asks for the next; an empty piece ends it.
  const Window window = connection_.window();
  Property whole;
  whole.bytes.reserve(expected_size);
  bool started = false;
  for (;;) {
    // Makes sure the delete done by the previous `read_property` reaches the owner before we wait
    // for its next piece.
    XFlush(connection_.display());
    // Each piece restarts the stall timer, while `give_up` stays the same for the whole transfer.
    if (!wait_for([&] { return new_value_; }, give_up)) {
      watched_property_ = None;
      return std::unexpected(why_it_ended("incremental transfer"));
    }
    new_value_ = false;
    // The limit shrinks by what has already arrived. With an 8 MB limit and 5 MB received, the
    // next piece may hold at most 3 MB.
    auto piece = connection_.read_property(window, property, true, size_limit_ - whole.bytes.size());
    if (!piece) {
      watched_property_ = None;
      const auto kind = connection_.broken() ? ReadError::Kind::ConnectionLost : ReadError::Kind::Invalid;
      return read_failure(kind, piece.error());
    }
    // A new-value event whose property is already gone is not the end marker; only a piece with
    // zero items ends the transfer.
    if (piece->type == None) continue;  // a stray notification; keep waiting
    if (piece->items == 0) break;
    if (!started) {
      whole.type = piece->type;
      whole.format = piece->format;
      started = true;
    } else if (piece->type != whole.type || piece->format != whole.format) {
      watched_property_ = None;
      return read_failure(ReadError::Kind::Invalid, "the clipboard owner changed type during a transfer");
    }
    whole.items += piece->items;
    whole.bytes.append(piece->bytes);
  }
  watched_property_ = None;
  // A transfer that ends at once, without a single non-empty piece, is reported as a refusal
  // rather than as empty content.
  if (!started) return read_failure(ReadError::Kind::Refused, "the clipboard owner sent an empty transfer");
  return whole;
}

}  // namespace orvane::x11_clipboard
