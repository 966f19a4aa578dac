#include "platform/linux/clipboard/x11_clipboard.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "image/limits.h"
#include "image/png.h"
#include "platform/linux/clipboard/clipboard_session.h"
#include "platform/linux/clipboard_core/change_serial.h"
#include "platform/linux/clipboard_core/hand_out.h"
#include "platform/linux/clipboard_core/image_decoding.h"
#include "platform/linux/clipboard_core/kept_content.h"
#include "platform/linux/clipboard_core/read_cache.h"
#include "platform/linux/clipboard_core/read_limits.h"
#include "platform/linux/clipboard_core/read_report_book.h"
#include "platform/linux/clipboard_core/service_loop.h"

namespace orvane::x11_clipboard {
namespace {

using shell::RgbaImage;

using clipboard_core::hand_out;
using clipboard_core::kHungAfter;
using clipboard_core::kKeepCachedUpTo;
using clipboard_core::kReconnectEvery;
using clipboard_core::ServiceLoop;
using ReadCache = clipboard_core::ReadCache<TargetList>;

// Only a call into Xlib on a frozen server blocks the service thread without
// a deadline; everything else reports progress, so kHungAfter can be generous
// enough for a slow machine converting 50 MB of text.

class X11Clipboard final : public clipboard::Clipboard, private ServiceLoop::Client {
 public:
  explicit X11Clipboard(X11ClipboardOptions options)
      : options_(std::move(options)),
        loop_(std::max<std::chrono::milliseconds>(kHungAfter, options_.stall_timeout * 4)) {}

  ~X11Clipboard() override { loop_.stop(); }

  Status start() {
    if (auto started = loop_.start(*this); !started) return started;
    return loop_.call<void>([this]() -> Status {
      auto session = ensure_session();
      if (!session) return std::unexpected(session.error());
      return {};
    });
  }

  // Reads always pass through the service thread, even when the answer is
  // cached: it first takes in every event already sent to us, so an owner
  // change that happened before the call is never answered from the cache.
  Result<std::string> get_text() override {
    return loop_.call<std::string>([this] {
      auto text = read_text();
      if (text && (*text)->size() > kKeepCachedUpTo) cache_.forget_text();
      return hand_out(std::move(text));
    });
  }

  Result<RgbaImage> get_image() override {
    return loop_.call<RgbaImage>([this] {
      auto image = read_image();
      if (image && (*image)->pixels.size() > kKeepCachedUpTo) cache_.forget_image();
      return hand_out(std::move(image));
    });
  }

  std::shared_ptr<const std::vector<uint8_t>> offered_png() override {
    using Png = std::shared_ptr<const std::vector<uint8_t>>;
    auto png = loop_.call<Png>([this]() -> Result<Png> {
      auto serial = prepare_read();
      if (!serial) return fail(serial.error().message);
      if (const OfferedContent* owned = session_->owned()) return owned->png;
      return png_serial_ == *serial ? png_ : nullptr;
    });
    return png.value_or(nullptr);
  }

  bool is_marked_secret() override {
    auto marked = loop_.call<bool>([this]() -> Result<bool> {
      auto value = read_secret();
      return value ? Result<bool>(*value) : fail(value.error().message);
    });
    // Unknown is treated as secret: the content is then read again rather
    // than stored on a guess.
    return marked.value_or(true);
  }

  std::optional<clipboard::OwnerApp> owner_app() override {
    using Owner = std::optional<clipboard::OwnerApp>;
    auto owner = loop_.call<Owner>([this]() -> Result<Owner> {
      auto serial = prepare_read();
      if (!serial) return fail(serial.error().message);
      // Our own copy is nobody else's.
      if (session_->owned()) return Owner();
      return session_->owner_app();
    });
    return owner.value_or(std::nullopt);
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

  Status set_text(const std::string& text) override {
    // Requestors that ask for UTF8_STRING must get UTF-8.
    OfferedContent content;
    content.text = std::make_shared<const std::string>(base::to_valid_utf8(text));
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content]() mutable { return own(std::move(content)); });
  }

  Status set_text_with_formats(const std::string& text, std::vector<clipboard::NamedFormat> formats) override {
    OfferedContent content;
    content.text = std::make_shared<const std::string>(base::to_valid_utf8(text));
    for (auto& format : formats) {
      if (format.bytes) content.formats.push_back(std::move(format));
    }
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content]() mutable { return own(std::move(content)); });
  }

  Result<std::optional<std::string>> get_format(const std::string& target) override {
    return loop_.call<std::optional<std::string>>([this, target]() -> Result<std::optional<std::string>> {
      auto bytes = read_format(target);
      if (!bytes) return fail(bytes.error().message);
      return std::move(*bytes);
    });
  }

  Status set_image(const RgbaImage& image) override {
    // Encoded here, on the caller's thread, so the service keeps answering
    // meanwhile and a paste never waits for the encoder.
    auto png = image::encode_png(image);
    if (!png) return std::unexpected(png.error());
    OfferedContent content;
    content.image = std::make_shared<const RgbaImage>(image);
    content.png = std::make_shared<const std::vector<uint8_t>>(std::move(*png));
    WriteWaiting waiting(*this);
    return loop_.call<void>([this, content]() mutable { return own(std::move(content)); });
  }

  uint64_t change_serial() override { return serial_.load(); }

  bool reports_changes() override { return tracking_.load(); }

  void wait_for_change(std::chrono::milliseconds at_most) override { wait_for_change_or_stop(at_most, {}); }

  void wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) override {
    serial_.wait_for_change(at_most, stop);
    // Without owner-change reports the content may have changed during any
    // wait: the serial moves once per wait, so every poll reads, while a
    // poll's own reads still see one serial from start to end.
    if (!tracking_.load()) bump_serial();
  }

 private:
  // Counts a write on its way to the service thread; a read running there
  // meanwhile is cut short, so the write never waits behind it.
  class WriteWaiting {
   public:
    explicit WriteWaiting(X11Clipboard& clipboard) : clipboard_(clipboard) { clipboard_.writes_waiting_.fetch_add(1); }
    ~WriteWaiting() { clipboard_.writes_waiting_.fetch_sub(1); }
    WriteWaiting(const WriteWaiting&) = delete;
    WriteWaiting& operator=(const WriteWaiting&) = delete;

   private:
    X11Clipboard& clipboard_;
  };

  // --- service thread only below ---

  void between_tasks() override {
    if (session_ && session_->broken()) drop_session();
    if (session_) {
      session_->process_pending();
      if (session_->broken()) drop_session();
    } else if (Clock::now() >= next_reconnect_) {
      next_reconnect_ = Clock::now() + kReconnectEvery;
      (void)ensure_session();
    }
  }

  std::vector<pollfd> watched_fds() override {
    if (!session_) return {};
    return {{session_->fd(), POLLIN, 0}};
  }

  std::optional<Clock::time_point> wake_at() override {
    if (!session_) return next_reconnect_;
    // An owner change already in Xlib's queue would otherwise wait for the
    // next task; with a monitor that sleeps until a change, that is forever.
    if (session_->has_queued_events()) return Clock::now();
    return session_->next_deadline();
  }

  Status ensure_session() {
    if (session_ && session_->broken()) drop_session();
    if (session_) return {};
    SessionHooks hooks;
    hooks.owner_changed = [this] { on_owner_changed(); };
    hooks.alive = [this] { loop_.alive(); };
    hooks.owner_quit = [this](Time time) { on_owner_quit(time); };
    hooks.cancel_reads = [this] { return writes_waiting_.load() > 0 || serial_.load() != reading_serial_; };
    auto session = ClipboardSession::open(options_.display_name, options_.stall_timeout, options_.read_deadline,
                                          options_.use_xfixes, std::move(hooks));
    if (!session) return std::unexpected(session.error());
    session_ = std::move(*session);
    tracking_.store(session_->tracks_owner_changes());
    // Whatever was read on the old connection may be stale by now.
    on_owner_changed();
    return {};
  }

  void drop_session() {
    session_.reset();
    on_owner_changed();
  }

  void on_owner_changed() {
    bump_serial();
    cache_.clear();
  }

  // Puts the content captured last back on the clipboard its owner left
  // empty, provided it is that owner's content: the report of its leaving
  // is the first change since the content was read.
  void on_owner_quit(Time time) {
    const auto* kept = kept_.for_empty_clipboard_after(serial_.load() - 1);
    if (!kept || !session_) return;
    OfferedContent content;
    if (kept->text) {
      content.text = kept->text;
      content.formats = kept->formats;
    } else {
      content.png = kept->png;
    }
    // Failing means another owner came first, which is just as good.
    (void)session_->own_at(std::move(content), time);
  }

  // Remembers how a read went, for read_report().
  template <class T>
  void note(uint64_t serial, const ReadResult<T>& result) {
    reports_.note(serial, result);
  }

  uint64_t bump_serial() { return serial_.bump(); }

  // Brings the session up to date and says which serial the reads belong to.
  ReadResult<uint64_t> prepare_read() {
    if (auto session = ensure_session(); !session) {
      return read_failure(ReadError::Kind::ConnectionLost, session.error());
    }
    session_->process_pending();
    if (session_->broken()) return read_failure(ReadError::Kind::ConnectionLost, "the X connection was lost");
    reading_serial_ = serial_.load();
    return reading_serial_;
  }

  ReadResult<TargetList> read_targets(uint64_t serial) {
    if (auto cached = cache_.targets(serial)) return std::move(*cached);
    auto targets = session_->targets();
    if (tracking_) cache_.store_targets(serial, serial_.load(), targets);
    return targets;
  }

  ReadResult<ReadCache::Text> read_text() {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    if (auto cached = cache_.text(*serial)) {
      note(*serial, *cached);
      return std::move(*cached);
    }
    ReadResult<ReadCache::Text> text;
    if (const OfferedContent* owned = session_->owned()) {
      // Our own content comes straight from memory: asking the server would
      // only bring our own answer back.
      text = owned->text ? ReadResult<ReadCache::Text>(owned->text)
                         : read_failure(ReadError::Kind::Absent, "the clipboard holds no text");
    } else if (auto targets = read_targets(*serial); !targets) {
      text = std::unexpected(targets.error());
    } else if (auto read = session_->text(*targets); !read) {
      text = std::unexpected(read.error());
    } else {
      text = std::make_shared<std::string>(std::move(*read));  // not const: see hand_out()
    }
    if (tracking_) cache_.store_text(*serial, serial_.load(), text);
    note(*serial, text);
    return text;
  }

  ReadResult<ReadCache::Image> read_image() {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    if (auto cached = cache_.image(*serial)) {
      note(*serial, *cached);
      return std::move(*cached);
    }
    const auto decode = [this, at = *serial](std::span<const uint8_t> bytes) -> ReadResult<RgbaImage> {
      ServiceLoop::Busy busy(loop_);
      // Refused from the header, before the pixels take any memory.
      if (auto size = clipboard_core::declared_image_size(bytes)) {
        if (auto fits = image::check_pixel_limit(size->first, size->second); !fits) {
          return read_failure(ReadError::Kind::Rejected, "clipboard " + fits.error());
        }
      }
      auto decoded = clipboard_core::decode_clipboard_image(bytes);
      if (!decoded) return read_failure(ReadError::Kind::Invalid, decoded.error());
      // Kept so the capture can store the owner's own encoding.
      png_ = image::looks_like_png(bytes) ? std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end())
                                          : nullptr;
      png_serial_ = at;
      return std::move(*decoded);
    };
    ReadResult<ReadCache::Image> image;
    const OfferedContent* owned = session_->owned();
    if (owned && owned->image) {
      image = owned->image;
    } else if (owned && owned->png) {
      // Content kept after its owner quit holds the PNG alone.
      auto decoded = decode(*owned->png);
      image = decoded ? ReadResult<ReadCache::Image>(std::make_shared<RgbaImage>(std::move(*decoded)))
                      : std::unexpected(decoded.error());
    } else if (owned) {
      image = read_failure(ReadError::Kind::Absent, "the clipboard holds no image");
    } else if (auto targets = read_targets(*serial); !targets) {
      image = std::unexpected(targets.error());
    } else if (auto read = session_->image(*targets, decode); !read) {
      image = std::unexpected(read.error());
    } else {
      image = std::make_shared<RgbaImage>(std::move(*read));  // not const: see hand_out()
    }
    if (tracking_) cache_.store_image(*serial, serial_.load(), image);
    note(*serial, image);
    return image;
  }

  // Not cached: the poller asks once per change, and only for the few
  // targets it keeps.
  ReadResult<std::optional<std::string>> read_format(const std::string& target) {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    ReadResult<std::optional<std::string>> bytes = std::optional<std::string>();
    if (const OfferedContent* owned = session_->owned()) {
      if (auto offered = owned->format(target)) bytes = std::optional<std::string>(*offered);
    } else if (auto targets = read_targets(*serial); !targets) {
      // Nothing on the clipboard is not a failure: there is no format then.
      if (is_transient(targets.error().kind)) bytes = std::unexpected(targets.error());
    } else {
      bytes = session_->named(*targets, target);
    }
    note(*serial, bytes);
    return bytes;
  }

  ReadResult<bool> read_secret() {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    if (auto cached = cache_.secret(*serial)) {
      note(*serial, *cached);
      return std::move(*cached);
    }
    ReadResult<bool> secret = false;
    if (!session_->owned()) {
      // An empty clipboard holds no secret; only a failure that may hide
      // one counts as unknown.
      auto targets = read_targets(*serial);
      if (targets) {
        secret = session_->secret_mark(*targets);
      } else if (is_transient(targets.error().kind)) {
        secret = std::unexpected(targets.error());
      }
    }
    if (tracking_) cache_.store_secret(*serial, serial_.load(), secret);
    note(*serial, secret);
    return secret;
  }

  Status own(OfferedContent content) {
    if (auto session = ensure_session(); !session) return session;
    if (auto owned = session_->own(content); !owned) return owned;
    // Our own take has moved the serial already; remember what we offer so
    // that reading it back costs nothing.
    if (tracking_) {
      const uint64_t serial = serial_.load();
      const auto no = [](const char* what) { return read_failure(ReadError::Kind::Absent, what); };
      cache_.store_text(serial, serial,
                        content.text ? ReadResult<ReadCache::Text>(content.text) : no("the clipboard holds no text"));
      cache_.store_image(
          serial, serial,
          content.image ? ReadResult<ReadCache::Image>(content.image) : no("the clipboard holds no image"));
      cache_.store_secret(serial, serial, false);
    }
    return {};
  }

  const X11ClipboardOptions options_;
  ReadCache cache_;
  // The PNG file behind the last decoded image and the serial it was read at
  // (service thread only).
  std::shared_ptr<const std::vector<uint8_t>> png_;
  uint64_t png_serial_ = 0;
  clipboard_core::ChangeSerial serial_;
  // The serial the read in progress belongs to (service thread only).
  uint64_t reading_serial_ = 0;
  std::atomic<int> writes_waiting_{0};
  // How the reads at each serial went (service thread only).
  clipboard_core::ReadReportBook reports_;
  // What to serve should the owner quit (service thread only).
  clipboard_core::KeptContent kept_;
  std::atomic<bool> tracking_{false};
  std::unique_ptr<ClipboardSession> session_;
  Clock::time_point next_reconnect_{};
  // Last: its thread must stop before the members it uses go away.
  ServiceLoop loop_;
};

}  // namespace

Result<std::shared_ptr<clipboard::Clipboard>> open_x11_clipboard(const X11ClipboardOptions& options) {
  auto service = std::make_shared<X11Clipboard>(options);
  if (auto started = service->start(); !started) return std::unexpected(started.error());
  return std::shared_ptr<clipboard::Clipboard>(std::move(service));
}

}  // namespace orvane::x11_clipboard
