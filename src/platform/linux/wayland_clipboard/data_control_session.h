// The compositor connection of the Wayland clipboard service. Used only on
// the service's own thread: it finds the seat and the data-control manager,
// follows the selection and the types it offers, starts reads of the
// selection through pipes, and answers the compositor's requests for the
// content we put on the clipboard ourselves.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/wayland_clipboard/data_control_protocol.h"
#include "platform/linux/wayland_clipboard/offered_content.h"
#include "platform/linux/wayland_clipboard/unique_fd.h"
#include "shell/result.h"

struct wl_display;
struct wl_registry;
struct wl_seat;

namespace orvane::wayland_clipboard {

// Why a connection could not be made. `NoDataControl` means the compositor
// runs but does not let clients watch the clipboard.
// `NoPrimarySelection`: data control is offered, but only at a version
// without the primary selection (wlr version 1).
enum class ConnectFailure { NoCompositor, NoDataControl, NoSeat, NoPrimarySelection };

// Which of the seat's selections a read or a list of types is about.
enum class Selection { Clipboard, Primary };

struct ConnectError {
  ConnectFailure kind;
  std::string message;
};

class DataControlSession {
 public:
  using Clock = std::chrono::steady_clock;

  // Empty `display_name`: the compositor named by $WAYLAND_DISPLAY. With
  // `with_primary`, the primary selection is followed too, and a compositor
  // that cannot tell it is an error (`NoPrimarySelection`).
  static std::expected<std::unique_ptr<DataControlSession>, ConnectError> connect(const std::string& display_name,
                                                                                  bool with_primary = false);

  ~DataControlSession();
  DataControlSession(const DataControlSession&) = delete;
  DataControlSession& operator=(const DataControlSession&) = delete;

  // Which protocol the compositor gave us.
  const char* protocol_name() const { return protocol_->manager_name; }

  // Called after every new selection, with whether the clipboard is now
  // empty. Runs inside pump().
  void on_selection(std::function<void(bool empty)> handler) { on_selection_ = std::move(handler); }
  // Called after every new primary selection (only when connected
  // `with_primary`). Runs inside pump().
  void on_primary_selection(std::function<void()> handler) { on_primary_ = std::move(handler); }

  // Sends what is queued, then waits up to `timeout` for the compositor,
  // `wake_fd`, the pipes of answers in progress and `extra_fd` (when not -1),
  // and handles what arrived. Answers the events seen on `extra_fd`; an
  // error when the connection is gone.
  Result<short> pump(std::chrono::milliseconds timeout, int wake_fd, int extra_fd = -1, short extra_events = 0);

  // The MIME types the current selection offers; empty when there is none.
  std::vector<std::string> selection_types(Selection which = Selection::Clipboard) const;

  // What we offer while the selection is ours; null otherwise.
  const OfferedContent* owned() const { return owned_.get(); }

  // Asks the owner of the selection to write it as `mime_type` into a pipe
  // and answers the pipe's reading end (non-blocking; the owner's end blocks).
  Result<UniqueFd> start_receive(const std::string& mime_type, Selection which = Selection::Clipboard);

  // What the service thread waits on between tasks: the compositor
  // connection and the pipes of answers being written. pump() handles them.
  std::vector<pollfd> watched_fds() const;
  // When the oldest answer being written is given up.
  std::optional<Clock::time_point> next_deadline() const;

  // Makes `content` the selection. The compositor's requests for it are
  // answered from memory until someone else takes the selection.
  Status take_selection(std::shared_ptr<const OfferedContent> content);

 private:
  struct PendingWrite {
    UniqueFd fd;
    Bytes bytes;
    size_t written = 0;
    Clock::time_point give_up_at;
  };

  DataControlSession() = default;
  std::expected<void, ConnectError> bind(const std::string& display_name, bool with_primary);
  void forget_offer(wl_proxy* offer);
  void write_some(PendingWrite& write);

  static void handle_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  static void handle_global_remove(void* data, wl_registry* registry, uint32_t name);
  static void handle_data_offer(void* data, wl_proxy* device, wl_proxy* offer);
  static void handle_selection(void* data, wl_proxy* device, wl_proxy* offer);
  static void handle_finished(void* data, wl_proxy* device);
  static void handle_primary_selection(void* data, wl_proxy* device, wl_proxy* offer);
  static void handle_offer(void* data, wl_proxy* offer, const char* mime_type);
  static void handle_send(void* data, wl_proxy* source, const char* mime_type, int32_t fd);
  static void handle_cancelled(void* data, wl_proxy* source);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  uint32_t seat_name_ = 0;
  wl_proxy* manager_ = nullptr;
  wl_proxy* device_ = nullptr;
  const DataControlProtocol* protocol_ = nullptr;
  uint32_t ext_name_ = 0, ext_version_ = 0, wlr_name_ = 0, wlr_version_ = 0;
  bool finished_ = false;

  std::map<wl_proxy*, std::vector<std::string>> offers_;
  wl_proxy* selection_offer_ = nullptr;
  wl_proxy* primary_offer_ = nullptr;

  // Our sources stay until the compositor cancels them; a request may still
  // arrive for one that was just replaced.
  std::map<wl_proxy*, std::shared_ptr<const OfferedContent>> sources_;
  wl_proxy* current_source_ = nullptr;
  std::shared_ptr<const OfferedContent> owned_;
  std::vector<PendingWrite> writes_;

  std::function<void(bool)> on_selection_;
  std::function<void()> on_primary_;
  bool with_primary_ = false;
};

}  // namespace orvane::wayland_clipboard
