// A clipboard in memory, for testing the poll and the copy commands without
// a display. Each change of content moves the serial on, as a new owner
// would on a real clipboard. Thread-safe, so a monitor thread may poll it.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard/payload.h"

namespace orvane::test_support {

using clipboard::RgbaImage;

class FakeClipboard : public clipboard::Clipboard {
 public:
  // Replaces the whole content, as a copy in another program does.
  void offer(std::optional<std::string> text, std::optional<RgbaImage> image = std::nullopt, bool secret = false) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    image_ = std::move(image);
    png_.reset();
    formats_.clear();
    secret_ = secret;
    ++serial_;
    changed_.notify_all();
  }

  // Other targets the current owner offers beside its text.
  void offer_format(std::string target, std::string bytes) {
    std::lock_guard lock(mutex_);
    formats_[std::move(target)] = std::move(bytes);
  }

  Result<std::optional<std::string>> get_format(const std::string& target) override {
    std::lock_guard lock(mutex_);
    const auto found = formats_.find(target);
    if (found == formats_.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }

  Status set_text_with_formats(const std::string& text, std::vector<clipboard::NamedFormat> formats) override {
    if (auto written = set_text(text); !written) return written;
    for (const auto& format : formats) offer_format(format.target, *format.bytes);
    return {};
  }

  // The PNG file the owner offers alongside the current image.
  void offer_png(std::vector<uint8_t> png) {
    std::lock_guard lock(mutex_);
    png_ = std::make_shared<const std::vector<uint8_t>>(std::move(png));
  }

  std::shared_ptr<const std::vector<uint8_t>> offered_png() override {
    std::lock_guard lock(mutex_);
    return image_ ? png_ : nullptr;
  }

  // Runs once inside the next get_text(), e.g. to change owners mid-read.
  void during_next_text_read(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    during_text_read_ = std::move(action);
  }
  void throw_on_reads(int count) {
    std::lock_guard lock(mutex_);
    reads_to_throw_ = count;
  }
  void refuse_writes(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    refuse_writes_ = std::move(message);
  }

  // The next `count` reads fail the way a silent owner makes them fail: no
  // content, and the read reported as not settled.
  void fail_next_reads(int count) {
    std::lock_guard lock(mutex_);
    reads_to_fail_ = count;
  }
  // Content refused by the clipboard (as an image above the pixel limit is).
  void refuse_with(std::vector<std::string> refusals) {
    std::lock_guard lock(mutex_);
    refusals_ = std::move(refusals);
  }

  // What the monitor last asked to keep for when the owner quits.
  std::optional<KeptContent> kept() const {
    std::lock_guard lock(mutex_);
    return kept_;
  }
  int keep_calls() const {
    std::lock_guard lock(mutex_);
    return keep_calls_;
  }

  // Settled unless a read failed since the last report.
  ReadReport read_report(uint64_t) override {
    std::lock_guard lock(mutex_);
    return {!std::exchange(read_failed_, false), refusals_};
  }
  void keep_when_owner_quits(std::optional<KeptContent> content, uint64_t) override {
    std::lock_guard lock(mutex_);
    kept_ = std::move(content);
    ++keep_calls_;
  }

  int text_reads() const {
    std::lock_guard lock(mutex_);
    return text_reads_;
  }
  int image_reads() const {
    std::lock_guard lock(mutex_);
    return image_reads_;
  }
  int writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::optional<std::string> text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  std::optional<RgbaImage> image() const {
    std::lock_guard lock(mutex_);
    return image_;
  }

  Result<std::string> get_text() override {
    std::function<void()> action;
    {
      std::lock_guard lock(mutex_);
      ++text_reads_;
      if (reads_to_throw_ > 0) {
        --reads_to_throw_;
        throw std::runtime_error("fake clipboard: read exploded");
      }
      action = std::exchange(during_text_read_, nullptr);
      if (reads_to_fail_ > 0) {
        --reads_to_fail_;
        read_failed_ = true;
        return fail("the clipboard owner did not answer in time");
      }
    }
    std::optional<std::string> text = this->text();
    if (action) action();
    if (!text) return fail("no text on the clipboard");
    return *text;
  }

  Result<RgbaImage> get_image() override {
    std::lock_guard lock(mutex_);
    ++image_reads_;
    if (!image_) return fail("no image on the clipboard");
    return *image_;
  }

  bool is_marked_secret() override {
    std::lock_guard lock(mutex_);
    ++secret_reads_;
    return secret_;
  }

  // The application said to own what is offered from now on.
  void owned_by(std::optional<clipboard::OwnerApp> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
  }
  std::optional<clipboard::OwnerApp> owner_app() override {
    std::lock_guard lock(mutex_);
    return owner_;
  }
  int secret_reads() const {
    std::lock_guard lock(mutex_);
    return secret_reads_;
  }

  Status set_text(const std::string& text) override {
    {
      std::lock_guard lock(mutex_);
      ++writes_;
      if (refuse_writes_) return fail(*refuse_writes_);
    }
    offer(text);
    return {};
  }

  Status set_image(const RgbaImage& image) override {
    {
      std::lock_guard lock(mutex_);
      ++writes_;
      if (refuse_writes_) return fail(*refuse_writes_);
    }
    offer(std::nullopt, image);
    return {};
  }

  uint64_t change_serial() override {
    std::lock_guard lock(mutex_);
    return serial_;
  }

  // As a clipboard with owner-change reports (XFixes, data control) does.
  void report_changes(bool reports) {
    std::lock_guard lock(mutex_);
    reports_changes_ = reports;
  }
  bool reports_changes() override {
    std::lock_guard lock(mutex_);
    return reports_changes_;
  }

  // How long each wait of the monitor's was allowed to last, in order.
  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  void wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) override {
    {
      std::lock_guard lock(mutex_);
      waits_.push_back(at_most);
    }
    Clipboard::wait_for_change_or_stop(at_most, stop);
  }

  void wait_for_change(std::chrono::milliseconds at_most) override {
    std::unique_lock lock(mutex_);
    const uint64_t seen = serial_;
    changed_.wait_for(lock, at_most, [&] { return serial_ != seen; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> text_;
  std::optional<RgbaImage> image_;
  std::shared_ptr<const std::vector<uint8_t>> png_;
  std::map<std::string, std::string> formats_;
  bool secret_ = false;
  int secret_reads_ = 0;
  std::optional<clipboard::OwnerApp> owner_;
  uint64_t serial_ = 1;
  int text_reads_ = 0;
  int image_reads_ = 0;
  int writes_ = 0;
  int reads_to_throw_ = 0;
  std::optional<std::string> refuse_writes_;
  std::function<void()> during_text_read_;
  int reads_to_fail_ = 0;
  bool read_failed_ = false;
  std::vector<std::string> refusals_;
  std::optional<KeptContent> kept_;
  int keep_calls_ = 0;
  bool reports_changes_ = false;
  std::vector<std::chrono::milliseconds> waits_;
};

inline RgbaImage solid_image(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  for (uint64_t i = 0; i < uint64_t{width} * height; ++i)
    image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
  return image;
}

// The payloads the page would receive for `captures`.
inline std::vector<shell::Json> payloads(const std::vector<clipboard::Capture>& captures) {
  std::vector<shell::Json> out;
  for (const auto& capture : captures) out.push_back(capture.payload());
  return out;
}

}  // namespace orvane::test_support
