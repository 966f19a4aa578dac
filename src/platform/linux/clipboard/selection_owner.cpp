#include "platform/linux/clipboard/selection_owner.h"

#include "platform/linux/keys/selection_served.h"

#include "platform/linux/clipboard/xlib.h"

#include <algorithm>

#include "platform/linux/clipboard/text_encoding.h"

namespace orvane::x11_clipboard {
namespace {

// Pieces larger than this gain little speed and make the server hold more.
constexpr size_t kLargestPiece = size_t{4} << 20;

SharedBytes bytes_of(std::shared_ptr<const std::string> text) {
  std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  return {std::move(text), view};
}

SharedBytes bytes_of(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  std::span<const uint8_t> view(bytes->data(), bytes->size());
  return {std::move(bytes), view};
}

}  // namespace

SelectionOwner::SelectionOwner(XConnection& connection) : connection_(connection) {}

SelectionOwner::~SelectionOwner() {
  if (connection_.broken()) return;
  while (!transfers_.empty()) finish(transfers_.begin());
}

Status SelectionOwner::own(OfferedContent content, Time time) {
  Display* display = connection_.display();
  const Atom clipboard = connection_.atoms().clipboard;
  XSetSelectionOwner(display, clipboard, connection_.window(), time);
  const Window owner = XGetSelectionOwner(display, clipboard);
  if (connection_.broken()) return fail("the X connection was lost");
  if (owner != connection_.window()) return fail("could not take ownership of the clipboard");
  owned_ = Owned{std::move(content), time};
  return {};
}

void SelectionOwner::on_clear(const XSelectionClearEvent& clear) {
  if (clear.selection == connection_.atoms().clipboard && clear.window == connection_.window()) owned_.reset();
}

std::vector<Atom> SelectionOwner::offered_targets() const {
  const Atoms& a = connection_.atoms();
  std::vector<Atom> targets = {a.targets, a.timestamp};
  if (owned_->content.is_text()) {
    // The richer targets first: requestors that take the first they know
    // then paste the formatting or the files.
    for (const auto& format : owned_->content.formats) targets.push_back(connection_.intern(format.target));
    targets.insert(targets.end(), {a.utf8_string, a.text_plain_utf8, a.string, a.text});
  } else {
    targets.push_back(a.image_png);
  }
  return targets;
}

void SelectionOwner::on_request(const XSelectionRequestEvent& request) {
  // Clients from before the current protocol leave the property out.
  const Atom property = request.property == None ? request.target : request.property;
  const bool answered = answer(request, property);

  XSelectionEvent notify{};
  notify.type = SelectionNotify;
  notify.send_event = True;
  notify.display = connection_.display();
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = answered ? property : None;
  notify.time = request.time;
  XEvent event{};
  event.xselection = notify;
  XSendEvent(connection_.display(), request.requestor, False, NoEventMask, &event);
  // Synced, not just flushed: a paste releases the keys typed meanwhile once
  // the content is served, and replays them on another connection. The
  // server orders requests only within a connection, so only once it has
  // queued this notify may those keys follow it to the requestor.
  XSync(connection_.display(), False);
  x11_keys::note_selection_served(answered && request.target != connection_.atoms().targets);
}

bool SelectionOwner::answer(const XSelectionRequestEvent& request, Atom property) {
  const Atoms& a = connection_.atoms();
  Display* display = connection_.display();
  if (!owned_ || request.selection != a.clipboard || request.owner != connection_.window()) return false;
  // A request stamped before we took the selection was meant for the owner
  // before us.
  if (request.time != CurrentTime && request.time < owned_->since) return false;
  const Atom target = request.target;

  if (target == a.targets) {
    const auto atoms = offered_targets();
    std::vector<long> items(atoms.begin(), atoms.end());
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    return true;
  }
  if (target == a.timestamp) {
    const long since = static_cast<long>(owned_->since);
    XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&since), 1);
    return true;
  }
  const OfferedContent& content = owned_->content;
  if (content.is_text()) {
    for (const auto& format : content.formats) {
      if (format.bytes && target == connection_.intern(format.target)) {
        send(request.requestor, property, target, bytes_of(format.bytes));
        return true;
      }
    }
    if (target == a.utf8_string || target == a.text_plain_utf8) {
      send(request.requestor, property, target, bytes_of(content.text));
      return true;
    }
    // TEXT lets the owner choose the encoding; UTF-8 loses nothing.
    if (target == a.text) {
      send(request.requestor, property, a.utf8_string, bytes_of(content.text));
      return true;
    }
    if (target == a.string) {
      send(request.requestor, property, a.string,
           bytes_of(std::make_shared<const std::string>(utf8_to_latin1(*content.text))));
      return true;
    }
    return false;
  }
  if (target == a.image_png && content.png) {
    send(request.requestor, property, a.image_png, bytes_of(content.png));
    return true;
  }
  // MULTIPLE among them: refusing it is allowed, and requestors then ask
  // for each target on its own.
  return false;
}

size_t SelectionOwner::piece_size() const { return std::min(connection_.max_property_bytes(), kLargestPiece); }

void SelectionOwner::send(Window requestor, Atom property, Atom type, SharedBytes data) {
  Display* display = connection_.display();
  const size_t size = data.view.size();
  if (size <= piece_size()) {
    XChangeProperty(display, requestor, property, type, 8, PropModeReplace, data.view.data(), static_cast<int>(size));
    return;
  }
  // Announce the size; the requestor's delete of this property asks for the
  // first piece.
  XSelectInput(display, requestor, PropertyChangeMask);
  const long total = static_cast<long>(size);
  XChangeProperty(display, requestor, property, connection_.atoms().incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&total), 1);
  transfers_[{requestor, property}] = Transfer{type, std::move(data), 0, Clock::now()};
}

void SelectionOwner::on_requestor_property(const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return;
  const auto it = transfers_.find({event.window, event.atom});
  if (it == transfers_.end()) return;
  Transfer& transfer = it->second;
  const size_t count = std::min(piece_size(), transfer.data.view.size() - transfer.offset);
  XChangeProperty(connection_.display(), event.window, event.atom, transfer.type, 8, PropModeReplace,
                  transfer.data.view.data() + transfer.offset, static_cast<int>(count));
  transfer.offset += count;
  transfer.last_progress = Clock::now();
  // The empty piece just written tells the requestor that it has it all.
  if (count == 0) finish(it);
  XFlush(connection_.display());
}

void SelectionOwner::finish(std::map<TransferKey, Transfer>::iterator transfer) {
  const Window requestor = transfer->first.first;
  transfers_.erase(transfer);
  const bool still_used = std::any_of(transfers_.begin(), transfers_.end(),
                                      [&](const auto& entry) { return entry.first.first == requestor; });
  if (!still_used && requestor != connection_.window()) {
    XSelectInput(connection_.display(), requestor, NoEventMask);
  }
}

std::optional<Clock::time_point> SelectionOwner::next_deadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& [key, transfer] : transfers_) {
    const auto due = transfer.last_progress + kTransferStall;
    if (!next || due < *next) next = due;
  }
  return next;
}

void SelectionOwner::drop_stalled(Clock::time_point now) {
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    auto current = it++;
    if (current->second.last_progress + kTransferStall <= now) finish(current);
  }
}

}  // namespace orvane::x11_clipboard
