#include "platform/linux/wayland_clipboard/wayland_clipboard.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>

#include "base/utf8.h"
#include "clipboard/secret_hint.h"
#include "image/limits.h"
#include "image/png.h"
#include "platform/linux/clipboard_core/change_serial.h"
#include "platform/linux/clipboard_core/hand_out.h"
#include "platform/linux/clipboard_core/image_decoding.h"
#include "platform/linux/clipboard_core/kept_content.h"
#include "platform/linux/clipboard_core/read_cache.h"
#include "platform/linux/clipboard_core/read_limits.h"
#include "platform/linux/clipboard_core/read_report_book.h"
#include "platform/linux/clipboard_core/service_loop.h"

namespace orvane::wayland_clipboard {
namespace {

using clipboard_core::Clock;
using clipboard_core::hand_out;
using clipboard_core::read_failure;
using clipboard_core::ReadError;
using clipboard_core::ReadResult;
using clipboard_core::ServiceLoop;
using shell::RgbaImage;
// The compositor tells the offered types with the selection: nothing to ask
// for, nothing to cache.
using ReadCache = clipboard_core::ReadCache<std::monostate>;

// While a read waits for a slow owner, it looks this often whether a write
// is waiting, so a copy never queues behind the read for longer.
constexpr std::chrono::milliseconds kWaitSlice{10};

Bytes shared_bytes(std::string_view text) {
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

std::optional<std::string> first_of(const std::vector<std::string>& offered, const std::vector<std::string>& wanted) {
  for (const auto& type : wanted) {
    if (std::ranges::find(offered, type) != offered.end()) return type;
  }
  return std::nullopt;
}

bool offers(const std::vector<std::string>& offered, std::string_view type) {
  return std::ranges::find(offered, type) != offered.end();
}

// Reads land in pieces of these sizes.
constexpr size_t kFirstPieceBytes = size_t{64} << 10;
constexpr size_t kPieceBytes = size_t{1} << 20;

// The pieces as one string of exactly their size, each piece freed once
// copied: twice the content for a moment, then the content alone.
std::string join(std::vector<std::string> pieces, size_t total) {
  if (pieces.size() == 1) {
    pieces.front().shrink_to_fit();
    return std::move(pieces.front());
  }
  std::string joined;
  joined.reserve(total);
  for (std::string& piece : pieces) {
    joined += piece;
    std::string().swap(piece);
  }
  return joined;
}

std::string ms(std::chrono::milliseconds duration) { return std::to_string(duration.count()) + " ms"; }

class WaylandClipboard final : public WaylandClipboardService, private ServiceLoop::Client {
 public:
  explicit WaylandClipboard(WaylandClipboardOptions options)
      : options_(std::move(options)),
        loop_(std::max<std::chrono::milliseconds>(clipboard_core::kHungAfter, options_.read_deadline * 2)) {}

  ~WaylandClipboard() override { loop_.stop(); }

  std::expected<void, ConnectError> start() {
    if (auto started = loop_.start(*this); !started) {
      return std::unexpected(ConnectError{ConnectFailure::NoCompositor, started.error()});
    }
    std::optional<ConnectError> refused;
    auto connected = loop_.call<void>([this, &refused]() -> Status {
      // A paste whose reader goes away must not end the process; the mask
      // is the thread's own and stays for its life.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      auto first = connect();
      if (!first) {
        refused = first.error();
        return fail(first.error().message);
      }
      return {};
    });
    if (refused) return std::unexpected(*refused);
    if (!connected) return std::unexpected(ConnectError{ConnectFailure::NoCompositor, connected.error()});
    return {};
  }

  Result<std::string> get_text() override {
    return loop_.call<std::string>([this] {
      auto text = read_text();
      if (text && (*text)->size() > clipboard_core::kKeepCachedUpTo) cache_.forget_text();
      return hand_out(std::move(text));
    });
  }

  Result<RgbaImage> get_image() override {
    return loop_.call<RgbaImage>([this] {
      auto image = read_image();
      if (image && (*image)->pixels.size() > clipboard_core::kKeepCachedUpTo) cache_.forget_image();
      return hand_out(std::move(image));
    });
  }

  std::shared_ptr<const std::vector<uint8_t>> offered_png() override {
    auto png = loop_.call<Bytes>([this]() -> Result<Bytes> {
      if (!session_) return fail("no clipboard");
      if (const OfferedContent* owned = session_->owned()) return owned->bytes_for(kPngMimeType);
      return png_serial_ == serial_.load() ? png_ : nullptr;
    });
    return png.value_or(nullptr);
  }

  bool is_marked_secret() override {
    auto marked = loop_.call<bool>([this]() -> Result<bool> {
      auto secret = read_secret();
      return secret ? Result<bool>(*secret) : fail(secret.error().message);
    });
    // Unknown is treated as secret: the content is then read again rather
    // than stored on a guess.
    return marked.value_or(true);
  }

  Status set_text(const std::string& text) override {
    Bytes bytes = shared_bytes(base::to_valid_utf8(text));
    auto content = std::make_shared<OfferedContent>();
    for (const auto& type : text_mime_types()) content->types.emplace_back(type, bytes);
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content] { return own(content); });
  }

  Status set_text_with_formats(const std::string& text, std::vector<clipboard::NamedFormat> formats) override {
    auto content = std::make_shared<OfferedContent>();
    add_formats(*content, formats);
    Bytes bytes = shared_bytes(base::to_valid_utf8(text));
    for (const auto& type : text_mime_types()) content->types.emplace_back(type, bytes);
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content] { return own(content); });
  }

  Result<std::optional<std::string>> get_format(const std::string& target) override {
    return loop_.call<std::optional<std::string>>([this, target]() -> Result<std::optional<std::string>> {
      auto bytes = read_format(target);
      if (!bytes) return fail(bytes.error().message);
      return std::move(*bytes);
    });
  }

  Status set_image(const RgbaImage& image) override {
    // Encoded on the caller's thread so the service keeps answering meanwhile.
    auto png = image::encode_png(image);
    if (!png) return fail(png.error());
    auto content = std::make_shared<OfferedContent>();
    content->types.emplace_back(kPngMimeType, std::make_shared<const std::vector<uint8_t>>(std::move(*png)));
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content] { return own(content); });
  }

  uint64_t change_serial() override { return serial_.load(); }

  bool connected() const override { return connected_.load(); }

  // Every new selection is announced by the compositor, and a lost
  // connection moves the serial when it goes and when it comes back.
  bool reports_changes() override { return true; }

  void wait_for_change(std::chrono::milliseconds at_most) override { serial_.wait_for_change(at_most); }

  void wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) override {
    serial_.wait_for_change(at_most, stop);
  }

  ReadReport read_report(uint64_t serial) override {
    auto report = loop_.call<ReadReport>([this, serial]() -> Result<ReadReport> { return reports_.take(serial); });
    return report.value_or(ReadReport{false, {}});
  }

  void keep_when_owner_quits(std::optional<KeptContent> content, uint64_t serial) override {
    (void)loop_.call<void>([this, content = std::move(content), serial]() mutable -> Status {
      kept_.keep(std::move(content), serial);
      return {};
    });
  }

 private:
  // Counts a write on its way to the service thread; a read running there
  // meanwhile is cut short, so the write never waits behind it.
  class WriteWaiting {
   public:
    explicit WriteWaiting(WaylandClipboard& clipboard) : clipboard_(clipboard) {
      clipboard_.writes_waiting_.fetch_add(1);
    }
    ~WriteWaiting() { clipboard_.writes_waiting_.fetch_sub(1); }
    WriteWaiting(const WriteWaiting&) = delete;
    WriteWaiting& operator=(const WriteWaiting&) = delete;

   private:
    WaylandClipboard& clipboard_;
  };

  // --- service thread only below ---

  void tell(const std::string& line) {
    if (!options_.report) return;
    try {
      options_.report(line);
    } catch (...) {
      // The log failing must not take the clipboard with it.
    }
  }

  void between_tasks() override {
    if (session_) {
      pump(std::chrono::milliseconds(0));
    } else if (next_reconnect_ && Clock::now() >= *next_reconnect_) {
      next_reconnect_ = Clock::now() + clipboard_core::kReconnectEvery;
      if (connect()) tell("the Wayland clipboard is back");
    }
  }

  std::vector<pollfd> watched_fds() override { return session_ ? session_->watched_fds() : std::vector<pollfd>{}; }

  std::optional<Clock::time_point> wake_at() override {
    if (!session_) return next_reconnect_;
    return session_->next_deadline();
  }

  std::expected<void, ConnectError> connect() {
    auto session = DataControlSession::connect(options_.display_name);
    if (!session) return std::unexpected(session.error());
    session_ = std::move(*session);
    session_->on_selection([this](bool empty) { on_selection(empty); });
    connected_.store(true);
    on_selection_changed();
    return {};
  }

  void drop_session(const std::string& why) {
    session_.reset();
    connected_.store(false);
    kept_.forget();
    on_selection_changed();
    next_reconnect_ = Clock::now() + clipboard_core::kReconnectEvery;
    tell("the Wayland clipboard is lost (" + why + "); connecting again every " +
         std::to_string(clipboard_core::kReconnectEvery.count()) + " s");
  }

  // One round of handling what the compositor and the pipes have for us;
  // `extra_fd` is a read in progress. Answers what was seen on it.
  short pump(std::chrono::milliseconds timeout, int extra_fd = -1) {
    if (!session_) return 0;
    auto pumped = session_->pump(timeout, -1, extra_fd, POLLIN);
    if (!pumped) {
      drop_session(pumped.error());
      return 0;
    }
    if (offer_kept_) offer_kept();
    return *pumped;
  }

  void on_selection_changed() {
    serial_.bump();
    cache_.clear();
  }

  void on_selection(bool empty) {
    const uint64_t ended = serial_.load();
    on_selection_changed();
    // The owner of what we captured last went away and took it along:
    // offer it ourselves until someone copies again. Done after the round,
    // not inside the compositor's callback.
    if (empty && kept_.for_empty_clipboard_after(ended) && !session_->owned()) offer_kept_ = true;
  }

  void offer_kept() {
    offer_kept_ = false;
    const auto* kept = kept_.for_empty_clipboard_after(serial_.load() - 1);
    if (!session_ || !kept) return;
    auto offered = std::make_shared<OfferedContent>();
    if (kept->text) {
      add_formats(*offered, kept->formats);
      Bytes text = shared_bytes(*kept->text);
      for (const auto& type : text_mime_types()) offered->types.emplace_back(type, text);
    }
    if (kept->png) offered->types.emplace_back(kPngMimeType, kept->png);
    // Failing means another owner came first, which is just as good.
    (void)session_->take_selection(std::move(offered));
  }

  Status own(std::shared_ptr<const OfferedContent> content) {
    if (!session_) return fail("the Wayland clipboard is not connected");
    return session_->take_selection(std::move(content));
  }

  // Reads the selection as `type` until the owner closes the pipe. Fails,
  // without handing out what came so far, when the owner stalls or passes
  // the deadline, the selection changes, a write is waiting, the connection
  // goes or the content passes the size limit.
  ReadResult<std::string> receive(const std::string& type) {
    const uint64_t serial = serial_.load();
    auto pipe = session_->start_receive(type);
    if (!pipe) return read_failure(ReadError::Kind::ConnectionLost, pipe.error());
    // An owner that already stalled at this selection is given the whole
    // deadline to start: slow, not silent, it is captured at the retry.
    const auto stall_timeout = patient_at_ == serial ? options_.read_deadline : options_.stall_timeout;
    const auto started = Clock::now();
    const auto give_up_at = started + options_.read_deadline;
    auto stalled_at = started + stall_timeout;
    // The size is not announced: the content comes in pieces of its own and
    // is joined once at the end, into exactly its size. A growing buffer
    // would hold up to twice the content while it grows, and keep the slack.
    std::vector<std::string> pieces;
    size_t total = 0;
    for (;;) {
      // Small first: most contents are a few words.
      const auto piece_size = [&] { return pieces.size() == 1 ? kFirstPieceBytes : kPieceBytes; };
      if (pieces.empty() || pieces.back().size() == piece_size()) pieces.emplace_back();
      std::string& piece = pieces.back();
      const size_t at = piece.size();
      piece.resize(piece_size());
      const ssize_t n = ::read(pipe->get(), piece.data() + at, piece.size() - at);
      piece.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
      if (n > 0) {
        total += static_cast<size_t>(n);
        if (total > clipboard_core::kReadLimit) {
          return read_failure(ReadError::Kind::Rejected, "clipboard " + type + " is larger than 1 GiB");
        }
        stalled_at = Clock::now() + stall_timeout;
        loop_.alive();
        continue;
      }
      if (n == 0) {
        // An owner that lost the clipboard meanwhile may close the pipe
        // half-way: take in what the compositor has said before trusting
        // the end.
        pump(std::chrono::milliseconds(0));
        if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland connection was lost");
        if (serial_.load() != serial) return read_failure(ReadError::Kind::Aborted, "the clipboard changed");
        return join(std::move(pieces), total);
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) {
        return read_failure(ReadError::Kind::Refused,
                            "reading the clipboard failed: " + std::string(std::strerror(errno)));
      }
      const auto now = Clock::now();
      if (now >= give_up_at) {
        return timed_out(type, "did not send all of " + type + " within " + ms(options_.read_deadline));
      }
      if (now >= stalled_at) {
        return timed_out(type, "sent nothing of " + type + " for " + ms(stall_timeout));
      }
      if (writes_waiting_.load() > 0) return read_failure(ReadError::Kind::Aborted, "a write came first");
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(give_up_at, stalled_at) - now);
      pump(std::clamp(left, std::chrono::milliseconds(1), kWaitSlice), pipe->get());
      if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland connection was lost");
      if (serial_.load() != serial) return read_failure(ReadError::Kind::Aborted, "the clipboard changed");
    }
  }

  std::unexpected<ReadError> timed_out(const std::string& type, const std::string& what) {
    std::string line = "the clipboard owner " + what + "; asking again in " +
                       std::to_string(clipboard_core::kRetryAfterTimeout.count()) + " s";
    patient_at_ = serial_.load();
    if (logged_slow_ != serial_.load() || logged_type_ != type) {
      tell(line);
      logged_slow_ = serial_.load();
      logged_type_ = type;
    }
    return read_failure(ReadError::Kind::TimedOut, std::move(line));
  }

  ReadResult<ReadCache::Text> read_text() {
    if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland clipboard is not connected");
    if (const OfferedContent* owned = session_->owned()) {
      Bytes bytes = owned->bytes_for(text_mime_types().front());
      if (!bytes) return read_failure(ReadError::Kind::Absent, "the clipboard holds no text");
      return std::make_shared<std::string>(bytes->begin(), bytes->end());  // a copy of its own: see hand_out()
    }
    const uint64_t serial = serial_.load();
    if (auto cached = cache_.text(serial)) {
      reports_.note(serial, *cached);
      return std::move(*cached);
    }
    ReadResult<ReadCache::Text> text = read_failure(ReadError::Kind::Absent, "the clipboard holds no text");
    if (auto type = first_of(session_->selection_types(), text_mime_types())) {
      auto bytes = receive(*type);
      if (!bytes) {
        text = std::unexpected(bytes.error());
      } else if (base::is_valid_utf8(*bytes)) {
        text = std::make_shared<std::string>(std::move(*bytes));  // not const: see hand_out()
      } else {
        text = std::make_shared<std::string>(base::to_valid_utf8(*bytes));
      }
    }
    cache_.store_text(serial, serial_.load(), text);
    reports_.note(serial, text, serial_.load() != serial);
    return text;
  }

  // The richer targets first, each byte for byte.
  static void add_formats(OfferedContent& content, const std::vector<clipboard::NamedFormat>& formats) {
    for (const auto& format : formats) {
      if (format.bytes) content.types.emplace_back(format.target, shared_bytes(*format.bytes));
    }
  }

  // Not cached: the poller asks once per change, for the few targets it keeps.
  ReadResult<std::optional<std::string>> read_format(const std::string& target) {
    if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland clipboard is not connected");
    if (const OfferedContent* owned = session_->owned()) {
      Bytes bytes = owned->bytes_for(target);
      if (!bytes) return std::optional<std::string>();
      return std::optional<std::string>(std::string(bytes->begin(), bytes->end()));
    }
    const uint64_t serial = serial_.load();
    ReadResult<std::optional<std::string>> result = std::optional<std::string>();
    if (offers(session_->selection_types(), target)) {
      auto bytes = receive(target);
      if (bytes) {
        result = std::optional<std::string>(std::move(*bytes));
      } else if (clipboard_core::is_transient(bytes.error().kind)) {
        result = std::unexpected(bytes.error());
      }
    }
    reports_.note(serial, result, serial_.load() != serial);
    return result;
  }

  ReadResult<ReadCache::Image> read_image() {
    if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland clipboard is not connected");
    if (const OfferedContent* owned = session_->owned()) {
      Bytes png = owned->bytes_for(kPngMimeType);
      if (!png) return read_failure(ReadError::Kind::Absent, "the clipboard holds no image");
      auto decoded = image::decode_png(*png);
      if (!decoded) return read_failure(ReadError::Kind::Invalid, decoded.error());
      return std::make_shared<RgbaImage>(std::move(*decoded));
    }
    const uint64_t serial = serial_.load();
    if (auto cached = cache_.image(serial)) {
      reports_.note(serial, *cached);
      return std::move(*cached);
    }
    ReadResult<ReadCache::Image> image = read_failure(ReadError::Kind::Absent, "the clipboard holds no image");
    if (offers(session_->selection_types(), kPngMimeType)) {
      auto bytes = receive(kPngMimeType);
      if (!bytes) {
        image = std::unexpected(bytes.error());
      } else {
        image = decode(serial, std::move(*bytes));
      }
    }
    cache_.store_image(serial, serial_.load(), image);
    reports_.note(serial, image, serial_.load() != serial);
    return image;
  }

  ReadResult<ReadCache::Image> decode(uint64_t serial, std::string bytes) {
    ServiceLoop::Busy busy(loop_);
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Refused from the header, before the pixels take any memory.
    if (auto size = clipboard_core::declared_image_size(view)) {
      if (auto fits = image::check_pixel_limit(size->first, size->second); !fits) {
        return read_failure(ReadError::Kind::Rejected, "clipboard " + fits.error());
      }
    }
    auto decoded = clipboard_core::decode_clipboard_image(view);
    if (!decoded) return read_failure(ReadError::Kind::Invalid, decoded.error());
    // Kept so the capture can store the owner's own encoding.
    png_ =
        image::looks_like_png(view) ? std::make_shared<const std::vector<uint8_t>>(view.begin(), view.end()) : nullptr;
    png_serial_ = serial;
    return std::make_shared<RgbaImage>(std::move(*decoded));  // not const: see hand_out()
  }

  ReadResult<bool> read_secret() {
    if (!session_) return read_failure(ReadError::Kind::ConnectionLost, "the Wayland clipboard is not connected");
    if (session_->owned()) return false;
    const uint64_t serial = serial_.load();
    if (auto cached = cache_.secret(serial)) {
      reports_.note(serial, *cached);
      return std::move(*cached);
    }
    ReadResult<bool> secret = false;
    const auto offered = session_->selection_types();
    for (std::string_view hint : clipboard::kSecretHintTypes) {
      if (!offers(offered, hint)) continue;
      auto value = receive(std::string(hint));
      // An owner that offers the hint and then does not give it is taken at
      // its offer; a failure that asking again may mend goes back as such,
      // so the content is read again rather than taken as seen.
      if (!value && clipboard_core::is_transient(value.error().kind)) {
        secret = std::unexpected(value.error());
        break;
      }
      if (!value || clipboard::hint_says_secret(*value)) {
        secret = true;
        break;
      }
    }
    cache_.store_secret(serial, serial_.load(), secret);
    reports_.note(serial, secret, serial_.load() != serial);
    return secret;
  }

  const WaylandClipboardOptions options_;
  std::atomic<int> writes_waiting_{0};
  std::atomic<bool> connected_{false};
  clipboard_core::ChangeSerial serial_;

  // Service thread only.
  std::unique_ptr<DataControlSession> session_;
  // When to try connecting again: only once a connection was lost. start()
  // makes the first one; the thread's first round, which may come before
  // it, must not connect as well (it did, and said the clipboard was back).
  std::optional<Clock::time_point> next_reconnect_;
  ReadCache cache_;
  clipboard_core::ReadReportBook reports_;
  clipboard_core::KeptContent kept_;
  bool offer_kept_ = false;
  // The PNG file behind the last decoded image and the serial it was read at.
  Bytes png_;
  uint64_t png_serial_ = 0;
  // The selection whose owner stalled once: its retries wait longer.
  uint64_t patient_at_ = 0;
  // A slow owner is logged once per selection and type.
  uint64_t logged_slow_ = 0;
  std::string logged_type_;
  // Last: its thread must stop before the members it uses go away.
  ServiceLoop loop_;
};

}  // namespace

std::expected<std::shared_ptr<WaylandClipboardService>, ConnectError> open_wayland_clipboard(
    const WaylandClipboardOptions& options) {
  auto service = std::make_shared<WaylandClipboard>(options);
  if (auto started = service->start(); !started) return std::unexpected(started.error());
  return std::shared_ptr<WaylandClipboardService>(std::move(service));
}

}  // namespace orvane::wayland_clipboard
