#include "image_text/image_text_reading.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <thread>

#include <fmt/format.h>

#include "base/freed_memory.h"
#include "clipboard/base64.h"
#include "image/png.h"

namespace orvane::image_text {
namespace {

// An idle reader waits for the bell (rung as the page reads or writes the
// history); it looks at the file this often all the same, for images another
// process stored while the page did nothing. And how long it waits after the
// file could not be read before it tries again.
constexpr auto kIdleLook = std::chrono::minutes(10);
constexpr auto kAfterStoreFailure = std::chrono::seconds(30);

// SCHED_IDLE runs the thread only when a core would otherwise be idle, and
// the lowest nice value covers kernels or containers that refuse it: a
// capture or the panel never waits for the reader.
void lower_own_priority() {
  sched_param none{};
  (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

Result<shell::RgbaImage> decode_stored_image(const std::string& content) {
  auto png = clipboard::base64_decode(content);
  if (!png) return fail("its content is not base64: " + png.error());
  auto image = image::decode_png(*png);
  if (!image) return fail("its content is not a PNG image: " + image.error());
  return image;
}

}  // namespace

void ImageTextReading::rest() {
  if (!reader_) return;
  reader_.reset();
  TextReader::release_shared_caches();
  // The engine, its line images and the decoded screenshot leave free
  // blocks all over this thread's heap; glibc keeps them unless asked, and a
  // 4K screenshot's reading left about 75 MiB held after it ended. (The
  // trim also gives back the free end of this thread's own heap.)
  base::release_freed_memory();
}

ImageTextReading::ImageTextReading(std::filesystem::path file, Report report)
    : file_(std::move(file)), report_(std::move(report)) {}

ImageTextReading::Outcome ImageTextReading::fail_store(const std::string& what) {
  report_(fmt::format("reading text in images: {}", what));
  store_.reset();  // opened afresh next time
  return Outcome::StoreFailed;
}

ImageTextReading::Outcome ImageTextReading::step() {
  if (reader_missing_) return Outcome::NoReader;
  if (!store_) {
    auto opened = ImageTextStore::open(file_);
    if (!opened) return fail_store(fmt::format("cannot open {}: {}", file_.string(), opened.error()));
    if (!*opened) return Outcome::NothingToRead;
    store_ = std::move(**opened);
  }
  auto enabled = store_->enabled();
  if (!enabled) return fail_store(enabled.error());
  if (!*enabled) return Outcome::Off;
  auto next = store_->next_unread();
  if (!next) return fail_store(next.error());
  if (!*next) return Outcome::NothingToRead;
  if (!reader_) {
    auto reader = TextReader::open();
    if (!reader) {
      reader_missing_ = true;
      report_(fmt::format("reading text in images is off: {}", reader.error()));
      return Outcome::NoReader;
    }
    reader_ = std::move(*reader);
  }
  const int64_t id = (*next)->id;
  const Result<shell::RgbaImage> image = decode_stored_image((*next)->content);
  const Result<std::string> text = image ? reader_->read(*image) : Result<std::string>(fail(image.error()));
  if (!text) {
    report_(fmt::format("cannot read the text in image entry {}: {}", id, text.error()));
    if (auto stored = store_->store_failure(id, text.error()); !stored) return fail_store(stored.error());
    return Outcome::Failed;
  }
  if (auto stored = store_->store_text(id, *text); !stored) return fail_store(stored.error());
  return Outcome::Read;
}

void start_image_text_reading(std::filesystem::path file, Report report, std::shared_ptr<NewImagesBell> bell) {
  std::thread([file = std::move(file), report = std::move(report), bell = std::move(bell)]() {
    try {
      lower_own_priority();
      ImageTextReading reading(file, report);
      for (;;) {
        switch (reading.step()) {
          case ImageTextReading::Outcome::Read:
          case ImageTextReading::Outcome::Failed: continue;
          case ImageTextReading::Outcome::NoReader: return;
          case ImageTextReading::Outcome::StoreFailed:
            reading.rest();
            std::this_thread::sleep_for(kAfterStoreFailure);
            continue;
          case ImageTextReading::Outcome::NothingToRead:
          case ImageTextReading::Outcome::Off:
            reading.rest();
            bell->wait(kIdleLook);
            continue;
        }
      }
    } catch (const std::exception& error) {
      report(fmt::format("reading text in images stopped: {}", error.what()));
    } catch (...) {
      report("reading text in images stopped");
    }
  }).detach();
}

}  // namespace orvane::image_text
