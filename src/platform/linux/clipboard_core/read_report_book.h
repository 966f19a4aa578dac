// How the reads at one serial went, gathered for Clipboard::read_report():
// whether each read settled (a timeout, a read cut short or a lost
// connection is worth reading again) and what was refused for the log.
// Service thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "clipboard/clipboard.h"
#include "platform/linux/clipboard_core/read_error.h"

namespace orvane::clipboard_core {

class ReadReportBook {
 public:
  // `moved_on`: the serial changed while the read ran, so it describes an
  // owner that may be gone and is read again.
  template <class T>
  void note(uint64_t serial, const ReadResult<T>& result, bool moved_on = false) {
    at(serial);
    if (moved_on) report_.settled = false;
    if (result) return;
    if (is_transient(result.error().kind)) report_.settled = false;
    if (result.error().kind == ReadError::Kind::Rejected) refuse(serial, result.error().message);
  }

  void refuse(uint64_t serial, const std::string& why) {
    at(serial);
    if (std::ranges::find(report_.refusals, why) == report_.refusals.end()) report_.refusals.push_back(why);
  }

  // The report for `serial`, handed out once; an empty (settled) one when no
  // read was made at it.
  clipboard::Clipboard::ReadReport take(uint64_t serial) {
    if (serial_ != serial) return {};
    return std::exchange(report_, clipboard::Clipboard::ReadReport{});
  }

 private:
  void at(uint64_t serial) {
    if (serial_ == serial) return;
    serial_ = serial;
    report_ = {};
  }

  uint64_t serial_ = 0;
  clipboard::Clipboard::ReadReport report_;
};

}  // namespace orvane::clipboard_core
