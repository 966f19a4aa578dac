#include "commands/self_write_hold.h"

#include <thread>

#include "clipboard/self_write.h"

namespace orvane::commands {

SelfWriteHold::SelfWriteHold() { clipboard::SELF_WRITE.store(true); }

SelfWriteHold::~SelfWriteHold() { lower_self_write_after(kSelfWriteHold); }

void lower_self_write_after(std::chrono::milliseconds delay) noexcept {
  try {
    std::thread([delay]() noexcept {
      std::this_thread::sleep_for(delay);
      clipboard::SELF_WRITE.store(false);
    }).detach();
  } catch (...) {
    clipboard::SELF_WRITE.store(false);
  }
}

}  // namespace orvane::commands
