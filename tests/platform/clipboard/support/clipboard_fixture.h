// A fresh clipboard service per test on the binary's Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "clipboard/clipboard.h"
#include "platform/linux/clipboard/x11_clipboard.h"
#include "support/child_process.h"
#include "support/clipboard_probe.h"
#include "support/xclip.h"

namespace orvane::test_support {

class ClipboardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = x11_clipboard::open_x11_clipboard(options());
    ASSERT_TRUE(opened) << opened.error();
    clipboard_ = std::move(*opened);
    auto probe = ClipboardProbe::open();
    ASSERT_TRUE(probe) << probe.error();
    probe_ = std::move(*probe);
  }
  virtual x11_clipboard::X11ClipboardOptions options() { return {}; }

  // Puts `data` on the clipboard through xclip and waits for the service to
  // hear about the new owner.
  std::unique_ptr<XclipOwner> xclip_holds(const std::string& data, const std::string& target = "UTF8_STRING") {
    auto owner = XclipOwner::start(data, target);
    EXPECT_TRUE(owner) << owner.error();
    return owner ? std::move(*owner) : nullptr;
  }

  std::shared_ptr<clipboard::Clipboard> clipboard_;
  std::unique_ptr<ClipboardProbe> probe_;
};

}  // namespace orvane::test_support
