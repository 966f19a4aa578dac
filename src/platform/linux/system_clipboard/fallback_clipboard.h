// A clipboard with a second path for while the first is gone: on a Wayland
// desktop, the data-control service first and X11 (through XWayland) while
// the compositor connection is lost, so copies made meanwhile in X11
// applications are still captured and `orvane copy` still works. The
// Wayland service reconnects by itself; calls go back to it once it has.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "clipboard/clipboard.h"

namespace orvane {

class FallbackClipboard final : public clipboard::Clipboard {
 public:
  using Opener = std::function<Result<std::shared_ptr<clipboard::Clipboard>>()>;
  using Report = std::function<void(const std::string&)>;

  // `primary_connected` says whether `primary` can be used now; the fallback
  // is opened by `open_fallback` the first time it is needed (tried again at
  // most once a second) and kept.
  FallbackClipboard(std::shared_ptr<clipboard::Clipboard> primary, std::function<bool()> primary_connected,
                    Opener open_fallback, Report report);

  Result<std::string> get_text() override { return active()->get_text(); }
  Result<shell::RgbaImage> get_image() override { return active()->get_image(); }
  bool is_marked_secret() override { return active()->is_marked_secret(); }
  std::optional<clipboard::OwnerApp> owner_app() override { return active()->owner_app(); }
  std::shared_ptr<const std::vector<uint8_t>> offered_png() override { return active()->offered_png(); }
  Status set_text(const std::string& text) override { return active()->set_text(text); }
  Status set_image(const shell::RgbaImage& image) override { return active()->set_image(image); }
  Result<std::optional<std::string>> get_format(const std::string& target) override {
    return active()->get_format(target);
  }
  Status set_text_with_formats(const std::string& text, std::vector<clipboard::NamedFormat> formats) override {
    return active()->set_text_with_formats(text, std::move(formats));
  }
  bool reports_changes() override { return active()->reports_changes(); }

  // The sum of both serials: it moves whenever either moves.
  uint64_t change_serial() override;
  void wait_for_change(std::chrono::milliseconds at_most) override { wait_for_change_or_stop(at_most, {}); }
  void wait_for_change_or_stop(std::chrono::milliseconds at_most, const std::stop_token& stop) override;
  ReadReport read_report(uint64_t serial) override;
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  void keep_when_owner_quits(std::optional<KeptContent> content, uint64_t serial) override;

 private:
  // The clipboard to use now; the primary one while it is connected.
  std::shared_ptr<clipboard::Clipboard> active();
  std::shared_ptr<clipboard::Clipboard> fallback();

  std::shared_ptr<clipboard::Clipboard> primary_;
  std::function<bool()> primary_connected_;
  Opener open_fallback_;
  Report report_;
  std::mutex mutex_;
  std::shared_ptr<clipboard::Clipboard> fallback_;
  std::chrono::steady_clock::time_point next_attempt_{};
  bool on_fallback_ = false;
};

}  // namespace orvane
