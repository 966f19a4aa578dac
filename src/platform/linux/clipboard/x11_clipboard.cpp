#include "platform/linux/clipboard/x11_clipboard.h"

#include <algorithm>
#include <condition_variable>

#include "base/utf8.h"
#include "image/png.h"
#include "platform/linux/clipboard/clipboard_session.h"
#include "platform/linux/clipboard/image_decoding.h"
#include "platform/linux/clipboard/read_cache.h"
#include "platform/linux/clipboard/service_loop.h"

namespace orvane::x11_clipboard {
namespace {

using shell::RgbaImage;

// How long the service thread may show no sign of life before callers stop
// waiting for it. Only a call into Xlib on a frozen server blocks without a
// deadline; everything else reports progress, so this can be generous
// enough for a slow machine converting 50 MB of text.
constexpr std::chrono::seconds kHungAfter{30};

// How often a lost display is tried again while nobody asks for anything,
// so that owner changes are reported again once it is back.
constexpr std::chrono::seconds kReconnectEvery{1};

template <class T>
Result<T> as_result(ReadResult<std::shared_ptr<const T>> value) {
  if (!value) return fail(value.error().message);
  return **value;
}

class X11Clipboard final : public clipboard::Clipboard, private ServiceLoop::Client {
 public:
  explicit X11Clipboard(X11ClipboardOptions options)
      : options_(std::move(options)), loop_(std::max<std::chrono::milliseconds>(kHungAfter, options_.stall_timeout * 4)) {}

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
    return loop_.call<std::string>([this] { return as_result(read_text()); });
  }

  Result<RgbaImage> get_image() override {
    return loop_.call<RgbaImage>([this] { return as_result(read_image()); });
  }

  std::shared_ptr<const std::vector<uint8_t>> offered_png() override {
    using Png = std::shared_ptr<const std::vector<uint8_t>>;
    auto png = loop_.call<Png>([this]() -> Result<Png> {
      auto serial = prepare_read();
      if (!serial) return fail(serial.error().message);
      if (const OfferedContent* owned = session_->owned()) return owned->image ? owned->png : nullptr;
      return png_serial_ == *serial ? png_ : nullptr;
    });
    return png.value_or(nullptr);
  }

  bool is_marked_secret() override {
    auto marked = loop_.call<bool>([this]() -> Result<bool> {
      auto value = read_secret();
      return value ? Result<bool>(*value) : fail(value.error().message);
    });
    return marked.value_or(false);
  }

  Status set_text(const std::string& text) override {
    // Requestors that ask for UTF8_STRING must get UTF-8.
    OfferedContent content;
    content.text = std::make_shared<const std::string>(base::to_valid_utf8(text));
    return loop_.call<void>([this, content]() mutable { return own(std::move(content)); });
  }

  Status set_image(const RgbaImage& image) override {
    // Encoded here, on the caller's thread, so the service keeps answering
    // meanwhile and a paste never waits for the encoder.
    auto png = image::encode_png(image);
    if (!png) return std::unexpected(png.error());
    OfferedContent content;
    content.image = std::make_shared<const RgbaImage>(image);
    content.png = std::make_shared<const std::vector<uint8_t>>(std::move(*png));
    return loop_.call<void>([this, content]() mutable { return own(std::move(content)); });
  }

  uint64_t change_serial() override {
    // Without owner-change reports nothing can be promised unchanged; the
    // waiters are not woken for that, there is nothing new to see.
    if (!tracking_.load()) return serial_.fetch_add(1) + 1;
    return serial_.load();
  }

  void wait_for_change(std::chrono::milliseconds at_most) override {
    std::unique_lock lock(change_mutex_);
    const uint64_t start = serial_.load();
    change_cv_.wait_for(lock, at_most, [&] { return serial_.load() != start; });
  }

 private:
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

  int watched_fd() override { return session_ ? session_->fd() : -1; }

  std::optional<Clock::time_point> wake_at() override {
    if (!session_) return next_reconnect_;
    return session_->next_deadline();
  }

  Status ensure_session() {
    if (session_ && session_->broken()) drop_session();
    if (session_) return {};
    SessionHooks hooks;
    hooks.owner_changed = [this] { on_owner_changed(); };
    hooks.alive = [this] { loop_.alive(); };
    auto session = ClipboardSession::open(options_.display_name, options_.stall_timeout, std::move(hooks));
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

  uint64_t bump_serial() {
    uint64_t now;
    {
      std::lock_guard lock(change_mutex_);
      now = serial_.fetch_add(1) + 1;
    }
    change_cv_.notify_all();
    return now;
  }

  // Brings the session up to date and says which serial the reads belong to.
  ReadResult<uint64_t> prepare_read() {
    if (auto session = ensure_session(); !session) {
      return read_failure(ReadError::Kind::ConnectionLost, session.error());
    }
    session_->process_pending();
    if (session_->broken()) return read_failure(ReadError::Kind::ConnectionLost, "the X connection was lost");
    return serial_.load();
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
    if (auto cached = cache_.text(*serial)) return std::move(*cached);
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
      text = std::make_shared<const std::string>(std::move(*read));
    }
    if (tracking_) cache_.store_text(*serial, serial_.load(), text);
    return text;
  }

  ReadResult<ReadCache::Image> read_image() {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    if (auto cached = cache_.image(*serial)) return std::move(*cached);
    ReadResult<ReadCache::Image> image;
    if (const OfferedContent* owned = session_->owned()) {
      image = owned->image ? ReadResult<ReadCache::Image>(owned->image)
                           : read_failure(ReadError::Kind::Absent, "the clipboard holds no image");
    } else if (auto targets = read_targets(*serial); !targets) {
      image = std::unexpected(targets.error());
    } else if (auto read = session_->image(*targets, [this, at = *serial](std::span<const uint8_t> bytes) {
                 ServiceLoop::Busy busy(loop_);
                 auto decoded = decode_clipboard_image(bytes);
                 // Kept so the capture can store the owner's own encoding.
                 png_ = decoded && image::looks_like_png(bytes)
                            ? std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end())
                            : nullptr;
                 png_serial_ = at;
                 return decoded;
               });
               !read) {
      image = std::unexpected(read.error());
    } else {
      image = std::make_shared<const RgbaImage>(std::move(*read));
    }
    if (tracking_) cache_.store_image(*serial, serial_.load(), image);
    return image;
  }

  ReadResult<bool> read_secret() {
    auto serial = prepare_read();
    if (!serial) return std::unexpected(serial.error());
    if (auto cached = cache_.secret(*serial)) return std::move(*cached);
    ReadResult<bool> secret = false;
    if (!session_->owned()) {
      auto targets = read_targets(*serial);
      secret = targets ? session_->secret_mark(*targets) : std::unexpected(targets.error());
    }
    if (tracking_) cache_.store_secret(*serial, serial_.load(), secret);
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
      cache_.store_image(serial, serial,
                         content.image ? ReadResult<ReadCache::Image>(content.image)
                                       : no("the clipboard holds no image"));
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
  std::atomic<uint64_t> serial_{0};
  std::atomic<bool> tracking_{false};
  std::mutex change_mutex_;
  std::condition_variable change_cv_;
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
