// Values written into the diagnostic log in a stable, readable form: numbers
// without a gratuitous exponent, debug forms that show which variant a shell
// value was (physical or logical) and quote strings.
#pragma once

#include <string>
#include <string_view>

#include "shell/geometry.h"
#include "shell/tray.h"

namespace orvane::diagnostics {

// Shortest exact decimal, never an exponent: 2 -> "2", 1.5 -> "1.5";
// "NaN", "inf", "-inf".
std::string display_number(double value);
// As a debug printer shows a float: always a fraction ("2.0"), an exponent
// only outside [1e-4, 1e16) ("1e16").
std::string debug_number(double value);
// Fixed notation with `decimals` digits after the point; "NaN", "inf".
std::string fixed_number(double value, int decimals);

// Double-quoted with \" \\ \n \r \t \0 and \u{..} escapes.
std::string debug_string(std::string_view text);
std::string_view debug_button(shell::MouseButton button);
// "Physical(PhysicalPosition { x: 2800, y: 0 })",
// "Logical(LogicalPosition { x: 1400.0, y: 0.0 })".
std::string debug_position(const shell::Position& position);
// "Physical(PhysicalSize { width: 68, height: 48 })", Logical analogous.
std::string debug_size(const shell::Size& size);

}  // namespace orvane::diagnostics
