/*
 * Pins the text forms the tray's debug output uses for numbers and strings. It covers
 * display_number, debug_number, fixed_number and debug_string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diagnostics/debug_text.h"

namespace orvane::diagnostics {
namespace {

TEST(TrayDebugText, NumbersInPlainForm) {
  EXPECT_EQ(display_number(2), "2");
  EXPECT_EQ(display_number(1.5), "1.5");
  // Large values are written out in full, never in exponent form.
  EXPECT_EQ(display_number(1e20), "100000000000000000000");
  EXPECT_EQ(display_number(std::nan("")), "NaN");
  EXPECT_EQ(display_number(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(TrayDebugText, NumbersInDebugForm) {
  // Whole numbers keep a ".0" so they still read as floating point; 1e16 and 1.5e-5 switch to
  // exponent form without padding.
  EXPECT_EQ(debug_number(1400), "1400.0");
  EXPECT_EQ(debug_number(0), "0.0");
  EXPECT_EQ(debug_number(0.1), "0.1");
  EXPECT_EQ(debug_number(1e16), "1e16");
  EXPECT_EQ(debug_number(1.5e-5), "1.5e-5");
}

TEST(TrayDebugText, FixedDecimals) {
  EXPECT_EQ(fixed_number(1400, 1), "1400.0");
  // The sign of a value that rounds to zero is kept, giving "-0.0".
  EXPECT_EQ(fixed_number(-0.04, 1), "-0.0");
  // With 0 decimals the value is rounded, so 944.6 becomes 945 rather than being cut to 944.
  EXPECT_EQ(fixed_number(944.6, 0), "945");
  EXPECT_EQ(fixed_number(std::nan(""), 1), "NaN");
  EXPECT_EQ(fixed_number(std::numeric_limits<double>::infinity(), 1), "inf");
}

TEST(TrayDebugText, StringsAreQuotedAndEscaped) {
  EXPECT_EQ(debug_string("orvane-tray"), "\"orvane-tray\"");
  EXPECT_EQ(debug_string("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u{1}\"");
}

}  // namespace
}  // namespace orvane::diagnostics
