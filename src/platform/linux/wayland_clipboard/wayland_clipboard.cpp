#include "platform/linux/wayland_clipboard/wayland_clipboard.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "base/utf8.h"
#include "image/limits.h"
#include "image/png.h"
#include "platform/linux/clipboard/image_decoding.h"

namespace orvane::wayland_clipboard {
namespace {

using Clock = std::chrono::steady_clock;
using shell::RgbaImage;

// How long callers wait for the service thread before they give up on it.
constexpr std::chrono::seconds kHungAfter{30};
// How often a lost compositor connection is tried again.
constexpr std::chrono::seconds kReconnectEvery{1};
// The secret hint is a word; an owner that cannot send it quickly is taken
// to mean it (a password is never stored because a hint was slow).
constexpr std::chrono::milliseconds kHintDeadline{500};
// Larger contents are refused rather than read into memory.
constexpr size_t kReadLimit = size_t{1} << 30;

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

class WaylandClipboard final : public clipboard::Clipboard {
 public:
  explicit WaylandClipboard(WaylandClipboardOptions options) : options_(std::move(options)) {}

  ~WaylandClipboard() override {
    {
      std::lock_guard lock(tasks_mutex_);
      stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
  }

  std::expected<void, ConnectError> start() {
    wake_fd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_fd_) return std::unexpected(ConnectError{ConnectFailure::NoCompositor, "cannot make an eventfd"});
    std::promise<std::expected<void, ConnectError>> connected;
    auto first = connected.get_future();
    thread_ = std::thread([this, &connected] { run(connected); });
    return first.get();
  }

  Result<std::string> get_text() override {
    return call<std::string>([this]() -> Result<std::string> {
      auto text = read_text();
      if (!text) return fail(text.error());
      return **text;
    });
  }

  Result<RgbaImage> get_image() override {
    return call<RgbaImage>([this]() -> Result<RgbaImage> {
      auto image = read_image();
      if (!image) return fail(image.error());
      return **image;
    });
  }

  std::shared_ptr<const std::vector<uint8_t>> offered_png() override {
    auto png = call<Bytes>([this]() -> Result<Bytes> {
      if (!session_) return fail("no clipboard");
      if (const OfferedContent* owned = session_->owned()) return owned->bytes_for(kPngMimeType);
      return cache_.serial == serial_.load() ? cache_.png : nullptr;
    });
    return png.value_or(nullptr);
  }

  bool is_marked_secret() override {
    // A failure to ask counts as secret: leaving a copy out is the safe side.
    return call<bool>([this] { return read_secret(); }).value_or(true);
  }

  Status set_text(const std::string& text) override {
    Bytes bytes = shared_bytes(base::to_valid_utf8(text));
    auto content = std::make_shared<OfferedContent>();
    for (const auto& type : text_mime_types()) content->types.emplace_back(type, bytes);
    return call<void>([this, content] { return own(content); }, Urgency::BeforeReads);
  }

  Status set_image(const RgbaImage& image) override {
    // Encoded on the caller's thread so the service keeps answering meanwhile.
    auto png = image::encode_png(image);
    if (!png) return fail(png.error());
    auto content = std::make_shared<OfferedContent>();
    content->types.emplace_back(kPngMimeType, std::make_shared<const std::vector<uint8_t>>(std::move(*png)));
    return call<void>([this, content] { return own(content); }, Urgency::BeforeReads);
  }

  uint64_t change_serial() override { return serial_.load(); }

  void wait_for_change(std::chrono::milliseconds at_most) override {
    std::unique_lock lock(change_mutex_);
    const uint64_t start = serial_.load();
    change_cv_.wait_for(lock, at_most, [&] { return serial_.load() != start; });
  }

  ReadReport read_report(uint64_t serial) override {
    auto report = call<ReadReport>([this, serial]() -> Result<ReadReport> {
      if (report_serial_ != serial) return ReadReport{};
      return std::exchange(report_, ReadReport{});
    });
    return report.value_or(ReadReport{false, {}});
  }

  void keep_when_owner_quits(std::optional<KeptContent> content, uint64_t serial) override {
    std::shared_ptr<OfferedContent> offered;
    if (content && (content->text || content->png)) {
      offered = std::make_shared<OfferedContent>();
      if (content->text) {
        Bytes text = shared_bytes(*content->text);
        for (const auto& type : text_mime_types()) offered->types.emplace_back(type, text);
      }
      if (content->png) offered->types.emplace_back(kPngMimeType, content->png);
    }
    (void)call<void>([this, offered = std::move(offered), serial]() -> Status {
      kept_ = offered;
      kept_serial_ = serial;
      return {};
    });
  }

 private:
  enum class Urgency { InTurn, BeforeReads };

  struct Task {
    std::function<void()> run;
    Urgency urgency;
  };

  // What was read at one serial; reading the same selection twice asks the
  // owner once.
  struct ReadCache {
    uint64_t serial = 0;
    std::optional<Result<std::shared_ptr<const std::string>>> text;
    std::optional<Result<std::shared_ptr<const RgbaImage>>> image;
    std::optional<bool> secret;
    Bytes png;
  };

  template <class T>
  Result<T> call(std::function<Result<T>()> body, Urgency urgency = Urgency::InTurn) {
    auto answer = std::make_shared<std::promise<Result<T>>>();
    auto future = answer->get_future();
    {
      std::lock_guard lock(tasks_mutex_);
      if (stopping_) return fail("the clipboard service has stopped");
      tasks_.push_back({[answer, body = std::move(body)] { answer->set_value(body()); }, urgency});
    }
    wake();
    if (future.wait_for(kHungAfter) != std::future_status::ready) return fail("the clipboard service hung");
    return future.get();
  }

  void wake() {
    if (!wake_fd_) return;
    uint64_t one = 1;
    (void)!::write(wake_fd_.get(), &one, sizeof one);
  }

  // --- service thread only below ---

  void run(std::promise<std::expected<void, ConnectError>>& connected) {
    // A paste whose reader goes away must not end the process.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    auto first = connect();
    const bool ok = first.has_value();
    connected.set_value(std::move(first));
    if (!ok) return;
    while (!stopping_) {
      try {
        run_tasks(Urgency::InTurn);
        pump(session_ ? std::chrono::milliseconds(1000)
                      : std::chrono::duration_cast<std::chrono::milliseconds>(kReconnectEvery));
        if (!session_ && Clock::now() >= next_reconnect_) {
          next_reconnect_ = Clock::now() + kReconnectEvery;
          (void)connect();
        }
      } catch (...) {
        // Nothing here throws by design; a surprise must not end the thread
        // that every copy and capture goes through.
      }
    }
    fail_queued_tasks();
  }

  std::expected<void, ConnectError> connect() {
    auto session = DataControlSession::connect(options_.display_name);
    if (!session) return std::unexpected(session.error());
    session_ = std::move(*session);
    session_->on_selection([this](bool empty) { on_selection(empty); });
    bump_serial();
    return {};
  }

  void drop_session() {
    session_.reset();
    kept_.reset();
    bump_serial();
  }

  void run_tasks(Urgency which) {
    for (;;) {
      std::optional<Task> task;
      {
        std::lock_guard lock(tasks_mutex_);
        auto found = std::ranges::find_if(
            tasks_, [&](const Task& t) { return which == Urgency::InTurn || t.urgency == Urgency::BeforeReads; });
        if (found == tasks_.end()) return;
        task = std::move(*found);
        tasks_.erase(found);
      }
      task->run();
    }
  }

  void fail_queued_tasks() {
    std::deque<Task> left;
    {
      std::lock_guard lock(tasks_mutex_);
      left.swap(tasks_);
    }
    // Each task answers its caller; without a session they fail at once.
    session_.reset();
    for (auto& task : left) task.run();
  }

  // One round of waiting and handling. Writes asked for meanwhile are done
  // here too, so they never wait for a read to finish.
  short pump(std::chrono::milliseconds timeout, int extra_fd = -1, short extra_events = 0) {
    short seen = 0;
    if (session_) {
      auto pumped = session_->pump(timeout, wake_fd_.get(), extra_fd, extra_events);
      if (pumped) {
        seen = *pumped;
      } else {
        drop_session();
      }
    } else {
      pollfd fd{wake_fd_.get(), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(timeout.count()));
    }
    uint64_t count;
    while (::read(wake_fd_.get(), &count, sizeof count) > 0) {
    }
    if (keep_pending_) offer_kept();
    run_tasks(Urgency::BeforeReads);
    return seen;
  }

  void bump_serial() {
    {
      std::lock_guard lock(change_mutex_);
      serial_.fetch_add(1);
    }
    change_cv_.notify_all();
  }

  void on_selection(bool empty) {
    const uint64_t ended = serial_.load();
    bump_serial();
    // The owner of what we captured last went away and took it along:
    // offer it ourselves until someone copies again.
    if (empty && kept_ && kept_serial_ == ended && !session_->owned()) keep_pending_ = true;
  }

  void offer_kept() {
    keep_pending_ = false;
    if (!session_ || !kept_) return;
    (void)session_->take_selection(kept_);
  }

  Status own(std::shared_ptr<const OfferedContent> content) {
    if (!session_) return fail("the Wayland clipboard is not connected");
    return session_->take_selection(std::move(content));
  }

  ReadCache& cache() {
    const uint64_t serial = serial_.load();
    if (cache_.serial != serial) cache_ = ReadCache{.serial = serial};
    return cache_;
  }

  // Reads the selection as `type`: until the owner closes the pipe, the
  // deadline passes, the selection changes or the limit is passed.
  Result<std::vector<uint8_t>> receive(const std::string& type, std::chrono::milliseconds deadline) {
    const uint64_t serial = serial_.load();
    auto pipe = session_->start_receive(type);
    if (!pipe) return fail(pipe.error());
    const auto give_up_at = Clock::now() + deadline;
    std::vector<uint8_t> bytes;
    for (;;) {
      uint8_t chunk[65536];
      ssize_t n = ::read(pipe->get(), chunk, sizeof chunk);
      if (n == 0) {
        // An owner that lost the clipboard meanwhile may close the pipe
        // half-way: take in what the compositor has said before trusting
        // the end.
        pump(std::chrono::milliseconds(0));
        if (serial_.load() != serial) return fail("the clipboard changed while it was read");
        return bytes;
      }
      if (n > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kReadLimit) return fail("the clipboard content is larger than 1 GiB");
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return fail(std::string("reading the clipboard failed: ") + std::strerror(errno));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up_at - Clock::now());
      if (left.count() <= 0) {
        return fail("the clipboard owner did not send " + type + " within " + std::to_string(deadline.count()) + " ms");
      }
      pump(std::min(left, std::chrono::milliseconds(100)), pipe->get(), POLLIN);
      if (!session_) return fail("the Wayland connection was lost");
      if (serial_.load() != serial) return fail("the clipboard changed while it was read");
    }
  }

  Result<std::shared_ptr<const std::string>> read_text() {
    if (!session_) return fail("the Wayland clipboard is not connected");
    if (const OfferedContent* owned = session_->owned()) {
      Bytes bytes = owned->bytes_for(text_mime_types().front());
      if (!bytes) return fail("the clipboard holds no text");
      return std::make_shared<const std::string>(bytes->begin(), bytes->end());
    }
    ReadCache& cached = cache();
    if (cached.text) return *cached.text;
    const uint64_t serial = cached.serial;
    auto type = first_of(session_->selection_types(), text_mime_types());
    Result<std::shared_ptr<const std::string>> text = fail("the clipboard holds no text");
    if (type) {
      auto bytes = receive(*type, options_.read_deadline);
      note(serial, bytes);
      if (bytes) {
        text = std::make_shared<const std::string>(base::to_valid_utf8(std::string(bytes->begin(), bytes->end())));
      } else {
        text = fail(bytes.error());
      }
    }
    if (serial_.load() != serial) return text;  // read across a change: not cached
    cache().text = text;
    return text;
  }

  Result<std::shared_ptr<const RgbaImage>> read_image() {
    if (!session_) return fail("the Wayland clipboard is not connected");
    if (const OfferedContent* owned = session_->owned()) {
      Bytes png = owned->bytes_for(kPngMimeType);
      if (!png) return fail("the clipboard holds no image");
      auto decoded = image::decode_png(*png);
      if (!decoded) return fail(decoded.error());
      return std::make_shared<const RgbaImage>(std::move(*decoded));
    }
    ReadCache& cached = cache();
    if (cached.image) return *cached.image;
    const uint64_t serial = cached.serial;
    Result<std::shared_ptr<const RgbaImage>> image = fail("the clipboard holds no image");
    Bytes png;
    if (offers(session_->selection_types(), kPngMimeType)) {
      auto bytes = receive(kPngMimeType, options_.read_deadline);
      note(serial, bytes);
      auto size = bytes ? x11_clipboard::declared_image_size(*bytes) : std::nullopt;
      auto fits = size ? image::check_pixel_limit(size->first, size->second) : Status{};
      if (!bytes) {
        image = fail(bytes.error());
      } else if (!fits) {
        // Refused from the header, before the pixels take any memory.
        image = fail("clipboard " + fits.error());
        note_refusal(serial, image.error());
      } else if (auto decoded = x11_clipboard::decode_clipboard_image(*bytes); !decoded) {
        image = fail(decoded.error());
      } else {
        image = std::make_shared<const RgbaImage>(std::move(*decoded));
        png = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
      }
    }
    if (serial_.load() != serial) return image;
    cache().image = image;
    cache().png = png;
    return image;
  }

  bool read_secret() {
    if (!session_) return true;
    if (session_->owned()) return false;
    ReadCache& cached = cache();
    if (cached.secret) return *cached.secret;
    const uint64_t serial = cached.serial;
    bool secret = false;
    if (offers(session_->selection_types(), kSecretHintMimeType)) {
      auto hint = receive(kSecretHintMimeType, kHintDeadline);
      secret = !hint || std::string(hint->begin(), hint->end()) == "secret";
    }
    if (serial_.load() != serial) return true;
    cache().secret = secret;
    return secret;
  }

  // Remembers how the reads at `serial` went, for read_report(): a read that
  // ran out of time or was cut short is worth making again.
  template <class T>
  void note(uint64_t serial, const Result<T>& result) {
    if (report_serial_ != serial) {
      report_serial_ = serial;
      report_ = ReadReport{};
    }
    if (!result || serial_.load() != serial) report_.settled = false;
  }

  void note_refusal(uint64_t serial, const std::string& why) {
    if (report_serial_ != serial) {
      report_serial_ = serial;
      report_ = ReadReport{};
    }
    if (std::ranges::find(report_.refusals, why) == report_.refusals.end()) report_.refusals.push_back(why);
  }

  const WaylandClipboardOptions options_;
  UniqueFd wake_fd_;
  std::atomic<bool> stopping_{false};
  std::mutex tasks_mutex_;
  std::deque<Task> tasks_;

  std::atomic<uint64_t> serial_{0};
  std::mutex change_mutex_;
  std::condition_variable change_cv_;

  std::unique_ptr<DataControlSession> session_;
  Clock::time_point next_reconnect_{};
  ReadCache cache_;
  ReadReport report_;
  uint64_t report_serial_ = 0;
  // What the monitor captured last and the serial it was read at: offered
  // again when that owner quits and leaves the clipboard empty.
  std::shared_ptr<const OfferedContent> kept_;
  uint64_t kept_serial_ = 0;
  bool keep_pending_ = false;
  // Last: it uses everything above.
  std::thread thread_;
};

}  // namespace

std::expected<std::shared_ptr<clipboard::Clipboard>, ConnectError> open_wayland_clipboard(
    const WaylandClipboardOptions& options) {
  auto service = std::make_shared<WaylandClipboard>(options);
  if (auto started = service->start(); !started) return std::unexpected(started.error());
  return std::shared_ptr<clipboard::Clipboard>(std::move(service));
}

}  // namespace orvane::wayland_clipboard
