/*
 * Holds a private Wayland connection that reads and sets the clipboard through a data-control
 * device bound to the first announced seat. connect() binds the manager and device with two
 * roundtrips; after that the caller drives everything by calling pump() in a loop, which reads and
 * dispatches compositor events and advances pending writes to readers of our content. Offers the
 * compositor announces are kept in offers_ with their MIME types until a newer selection replaces
 * them. take_selection() creates a source whose content answers send events until the compositor
 * cancels it. Every handler runs from dispatch inside bind() or pump(), on the thread calling
 * them.
 */
#include "platform/linux/wayland_clipboard/data_control_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvane::wayland_clipboard {
namespace {

// A reader that stops taking an answer is dropped after this long, so a
// stuck paste never holds our memory or our thread.
constexpr std::chrono::seconds kWriteGiveUpAfter{10};
// One write() at most; the pipe takes what it can.
constexpr size_t kWriteChunk = 1 << 20;

// WL_MARSHAL_FLAG_DESTROY sends the destroy request and frees the client proxy in one call; a null
// proxy is skipped so callers may pass fields never set.
void destroy_proxy(wl_proxy* proxy, uint32_t destroy_request) {
  if (!proxy) return;
  wl_proxy_marshal_flags(proxy, destroy_request, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<DataControlSession>, ConnectError> DataControlSession::connect(
    const std::string& display_name, bool with_primary) {
  std::unique_ptr<DataControlSession> session(new DataControlSession);
  // On failure the unique_ptr deletes the half-bound session, and the destructor releases whatever
  // bind() had already made.
  if (auto bound = session->bind(display_name, with_primary); !bound) return std::unexpected(bound.error());
  return session;
}

std::expected<void, ConnectError> DataControlSession::bind(const std::string& display_name, bool with_primary) {
  // An empty name passes nullptr, so libwayland picks the display from WAYLAND_DISPLAY.
  display_ = wl_display_connect(display_name.empty() ? nullptr : display_name.c_str());
  if (!display_) {
    return std::unexpected(
        ConnectError{ConnectFailure::NoCompositor, "cannot connect to the Wayland compositor: " + errno_text(errno)});
  }
  // libwayland keeps a pointer to the listener, so it must outlive the registry; a static does.
  static const wl_registry_listener registry_listener{&handle_global, &handle_global_remove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registry_listener, this);
  // This roundtrip makes the compositor announce all its globals, so handle_global has filled the
  // names and versions read below.
  if (wl_display_roundtrip(display_) < 0) {
    return std::unexpected(ConnectError{ConnectFailure::NoCompositor, "the Wayland compositor did not answer"});
  }
  uint32_t manager_name = 0;
  uint32_t manager_version = 0;
  // When both protocols are announced the ext one wins; a name of 0 means handle_global never saw
  // that global.
  if (ext_name_ != 0) {
    protocol_ = &ext_data_control();
    manager_name = ext_name_;
    manager_version = ext_version_;
  } else if (wlr_name_ != 0) {
    protocol_ = &wlr_data_control();
    manager_name = wlr_name_;
    manager_version = wlr_version_;
  } else {
    return std::unexpected(
        ConnectError{ConnectFailure::NoDataControl, "the Wayland compositor offers no data-control protocol"});
  }
  if (seat_name_ == 0) {
    return std::unexpected(ConnectError{ConnectFailure::NoSeat, "the Wayland compositor has no seat"});
  }
  // The ext protocol tells the primary selection from its first version;
  // the wlr one from version 2 on.
  const auto version = version_to_bind(*protocol_, manager_version, with_primary);
  if (!version) {
    return std::unexpected(ConnectError{ConnectFailure::NoPrimarySelection,
                                        std::string("the Wayland compositor's data control (") +
                                            protocol_->manager_name + " version " + std::to_string(manager_version) +
                                            ") has no primary selection"});
  }
  with_primary_ = with_primary;
  // Version 1 of the seat is enough: only the object is needed to ask for a device.
  seat_ = static_cast<wl_seat*>(wl_registry_bind(registry_, seat_name_, &wl_seat_interface, 1));
  manager_ = static_cast<wl_proxy*>(wl_registry_bind(registry_, manager_name, protocol_->manager, *version));
  // The nullptr fills the new_id slot of get_data_device; the new device proxy takes the manager's
  // version.
  device_ = wl_proxy_marshal_flags(manager_, request::kManagerGetDataDevice, protocol_->device,
                                   wl_proxy_get_version(manager_), 0, nullptr, seat_);
  static const DeviceListener device_listener{&handle_data_offer, &handle_selection, &handle_finished,
                                              &handle_primary_selection};
  wl_proxy_add_listener(device_, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&device_listener)),
                        this);
  // The compositor announces the current selection right after the device
  // is made; take it in so the first read sees it.
  if (wl_display_roundtrip(display_) < 0) {
    return std::unexpected(ConnectError{ConnectFailure::NoCompositor, "the Wayland compositor did not answer"});
  }
  return {};
}

// When the display never connected nothing else was made. Offers and sources go before the device,
// the device before the manager, and the flush sends the destroy requests before disconnecting.
DataControlSession::~DataControlSession() {
  if (!display_) return;
  for (auto& [offer, types] : offers_) destroy_proxy(offer, request::kOfferDestroy);
  for (auto& [source, content] : sources_) destroy_proxy(source, request::kSourceDestroy);
  destroy_proxy(device_, request::kDeviceDestroy);
  destroy_proxy(manager_, request::kManagerDestroy);
  if (seat_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(seat_));
  if (registry_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(registry_));
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void DataControlSession::handle_global(void* data, wl_registry*, uint32_t name, const char* interface,
                                       uint32_t version) {
  auto* self = static_cast<DataControlSession*>(data);
  std::string_view which(interface);
  // Only the first seat is kept, while a later announcement of a manager overwrites the earlier
  // name and version.
  if (which == "wl_seat" && self->seat_name_ == 0) {
    self->seat_name_ = name;
  } else if (which == ext_data_control().manager_name) {
    self->ext_name_ = name;
    self->ext_version_ = version;
  } else if (which == wlr_data_control().manager_name) {
    self->wlr_name_ = name;
    self->wlr_version_ = version;
  }
}

void DataControlSession::handle_global_remove(void*, wl_registry*, uint32_t) {}

void DataControlSession::handle_data_offer(void* data, wl_proxy*, wl_proxy* offer) {
  auto* self = static_cast<DataControlSession*>(data);
  static const OfferListener offer_listener{&handle_offer};
  wl_proxy_add_listener(offer, reinterpret_cast<void (**)(void)>(const_cast<OfferListener*>(&offer_listener)), self);
  // Inserts an empty type list so the offer is known before any of its offer events; handle_offer
  // then appends each MIME type.
  self->offers_[offer];
}

void DataControlSession::handle_offer(void* data, wl_proxy* offer, const char* mime_type) {
  auto* self = static_cast<DataControlSession*>(data);
  self->offers_[offer].emplace_back(mime_type);
}

void DataControlSession::handle_selection(void* data, wl_proxy*, wl_proxy* offer) {
  auto* self = static_cast<DataControlSession*>(data);
  // A new selection releases the previous offer unless the same one is announced again; the
  // callback is told whether the clipboard is now empty.
  if (self->selection_offer_ != offer) self->forget_offer(self->selection_offer_);
  self->selection_offer_ = offer;
  if (self->on_selection_) self->on_selection_(offer == nullptr);
}

void DataControlSession::handle_primary_selection(void* data, wl_proxy*, wl_proxy* offer) {
  // Without `with_primary` its offers are only let go.
  auto* self = static_cast<DataControlSession*>(data);
  if (self->primary_offer_ != offer) self->forget_offer(self->primary_offer_);
  self->primary_offer_ = offer;
  if (self->with_primary_ && self->on_primary_) self->on_primary_();
}

// The device is dead from here on; the next pump() reports it.
void DataControlSession::handle_finished(void* data, wl_proxy*) {
  static_cast<DataControlSession*>(data)->finished_ = true;
}

void DataControlSession::forget_offer(wl_proxy* offer) {
  if (!offer) return;
  offers_.erase(offer);
  destroy_proxy(offer, request::kOfferDestroy);
}

void DataControlSession::handle_send(void* data, wl_proxy* source, const char* mime_type, int32_t fd) {
  auto* self = static_cast<DataControlSession*>(data);
  // Owning the descriptor closes it on every early return, so a reader asking an unknown source or
  // type sees end of data instead of waiting.
  UniqueFd pipe(fd);
  auto found = self->sources_.find(source);
  if (found == self->sources_.end()) return;
  Bytes bytes = found->second->bytes_for(mime_type);
  if (!bytes) return;
  int flags = fcntl(pipe.get(), F_GETFL);
  // Non-blocking so write_some stops at a full pipe and resumes from pump() rather than stalling
  // the event loop.
  if (flags < 0 || fcntl(pipe.get(), F_SETFL, flags | O_NONBLOCK) < 0) return;
  self->writes_.push_back({std::move(pipe), std::move(bytes), 0, Clock::now() + kWriteGiveUpAfter});
  // Sends what fits now; the rest waits for POLLOUT in pump().
  self->write_some(self->writes_.back());
}

void DataControlSession::handle_cancelled(void* data, wl_proxy* source) {
  auto* self = static_cast<DataControlSession*>(data);
  self->sources_.erase(source);
  // Only the current source stands for our ownership; cancelling an older one leaves owned_ alone.
  if (self->current_source_ == source) {
    self->current_source_ = nullptr;
    self->owned_.reset();
  }
  destroy_proxy(source, request::kSourceDestroy);
}

void DataControlSession::write_some(PendingWrite& write) {
  // A 3 MiB content goes out in writes of at most 1 MiB each. EAGAIN returns with the fd open and
  // `written` as the resume point; any other end, including n == 0, closes the fd, marking the
  // write done for pump() to erase.
  while (write.written < write.bytes->size()) {
    size_t chunk = std::min(kWriteChunk, write.bytes->size() - write.written);
    ssize_t n = ::write(write.fd.get(), write.bytes->data() + write.written, chunk);
    if (n > 0) {
      write.written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    break;  // the reader went away (EPIPE) or the pipe failed: nothing more to send
  }
  write.fd.reset();
}

Result<short> DataControlSession::pump(std::chrono::milliseconds timeout, int wake_fd, int extra_fd,
                                       short extra_events) {
  if (finished_) return fail("the compositor withdrew the clipboard");
  // Done and expired writes are dropped first, closing their pipes, so a reader still waiting
  // after ten seconds sees end of data.
  std::erase_if(writes_, [](const PendingWrite& w) { return !w.fd || Clock::now() >= w.give_up_at; });

  // prepare_read fails while events are already queued, so those are dispatched first; once it
  // succeeds every path below must either read_events or cancel_read.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return fail("the Wayland connection broke");
  }
  bool must_flush = false;
  // A full socket is not an error: the rest is flushed later, and POLLOUT wakes the poll once the
  // socket drains.
  if (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return fail("the Wayland connection broke: " + errno_text(errno));
    }
    must_flush = true;
  }

  std::vector<pollfd> fds;
  fds.push_back({wl_display_get_fd(display_), static_cast<short>(POLLIN | (must_flush ? POLLOUT : 0)), 0});
  fds.push_back({wake_fd, POLLIN, 0});
  size_t extra_index = fds.size();
  if (extra_fd >= 0) fds.push_back({extra_fd, extra_events, 0});
  size_t writes_from = fds.size();
  for (const auto& write : writes_) fds.push_back({write.fd.get(), POLLOUT, 0});

  // A negative timeout makes poll wait with no limit.
  int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    if (wl_display_read_events(display_) < 0) return fail("the Wayland connection broke: " + errno_text(errno));
  } else {
    wl_display_cancel_read(display_);
  }
  // Dispatching runs even after a timeout or a wake, so handlers see anything read and anything
  // left queued.
  if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_) != 0) {
    return fail("the Wayland connection broke");
  }
  if (fds[0].revents & (POLLHUP | POLLERR)) return fail("the Wayland compositor closed the connection");

  // Writes match fds by position from writes_from. Send events dispatched above append new writes
  // after the polled ones, so positions still line up; the new ones are first polled on the next
  // call.
  for (size_t i = writes_from; i < fds.size() && i - writes_from < writes_.size(); ++i) {
    if (fds[i].revents) write_some(writes_[i - writes_from]);
  }
  // Reports the extra fd's events to the caller; 0 when none was given.
  return extra_fd >= 0 ? fds[extra_index].revents : short{0};
}

std::vector<std::string> DataControlSession::selection_types(Selection which) const {
  wl_proxy* offer = which == Selection::Primary ? primary_offer_ : selection_offer_;
  if (!offer) return {};
  auto found = offers_.find(offer);
  // Returns a copy of the type list, empty when there is no selection or no such offer.
  return found == offers_.end() ? std::vector<std::string>{} : found->second;
}

Result<UniqueFd> DataControlSession::start_receive(const std::string& mime_type, Selection which) {
  wl_proxy* offer = which == Selection::Primary ? primary_offer_ : selection_offer_;
  if (!offer) return fail(which == Selection::Primary ? "nothing is selected" : "the clipboard is empty");
  // Only our end is non-blocking. The owner's end blocks, as with any paste:
  // an owner that writes its content in one go and meets EAGAIN would stop
  // there, and the read would end early as if it were whole.
  int ends[2];
  // O_CLOEXEC keeps both ends out of spawned children, whose copy of the write end would hold the
  // paste open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail("cannot make a pipe: " + errno_text(errno));
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  const int flags = ::fcntl(read_end.get(), F_GETFL);
  if (flags < 0 || ::fcntl(read_end.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return fail("cannot make a pipe: " + errno_text(errno));
  }
  wl_proxy_marshal_flags(offer, request::kOfferReceive, nullptr, wl_proxy_get_version(offer), 0, mime_type.c_str(),
                         write_end.get());
  // The request carries a copy of the descriptor; ours must close so that
  // the owner's close is seen as the end of the data.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    return fail("the Wayland connection broke: " + errno_text(errno));
  }
  return read_end;
}

Status DataControlSession::take_selection(std::shared_ptr<const OfferedContent> content) {
  // The nullptr fills the new_id slot of create_data_source.
  wl_proxy* source = wl_proxy_marshal_flags(manager_, request::kManagerCreateDataSource, protocol_->source,
                                            wl_proxy_get_version(manager_), 0, nullptr);
  if (!source) return fail("the compositor refused a new clipboard source");
  static const SourceListener source_listener{&handle_send, &handle_cancelled};
  wl_proxy_add_listener(source, reinterpret_cast<void (**)(void)>(const_cast<SourceListener*>(&source_listener)), this);
  // Every MIME type is offered before the source becomes the selection.
  for (const auto& [type, bytes] : content->types) {
    wl_proxy_marshal_flags(source, request::kSourceOffer, nullptr, wl_proxy_get_version(source), 0, type.c_str());
  }
  wl_proxy_marshal_flags(device_, request::kDeviceSetSelection, nullptr, wl_proxy_get_version(device_), 0, source);
  // sources_ keeps each source's content for send events even after a newer take_selection, until
  // the compositor cancels that source.
  sources_[source] = content;
  current_source_ = source;
  owned_ = std::move(content);
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    return fail("the Wayland connection broke: " + errno_text(errno));
  }
  return {};
}

}  // namespace orvane::wayland_clipboard

namespace orvane::wayland_clipboard {

// The display fd plus the pipe of each write still sending, for a caller that polls by itself.
std::vector<pollfd> DataControlSession::watched_fds() const {
  std::vector<pollfd> fds{{wl_display_get_fd(display_), POLLIN, 0}};
  for (const auto& write : writes_) {
    if (write.fd) fds.push_back({write.fd.get(), POLLOUT, 0});
  }
  return fds;
}

// Earliest give-up time among pending writes, nothing when there are none.
std::optional<DataControlSession::Clock::time_point> DataControlSession::next_deadline() const {
  std::optional<Clock::time_point> first;
  for (const auto& write : writes_) {
    if (!first || write.give_up_at < *first) first = write.give_up_at;
  }
  return first;
}

}  // namespace orvane::wayland_clipboard
