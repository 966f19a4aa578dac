// The connection's resource mask: ids that differ only below it belong to
// one client. Apart from everything else, as the header that holds it
// defines macros (min, max, Status) that break C++ code after it.
#pragma once

struct _XDisplay;

namespace orvane::x11_clipboard {

unsigned long x_resource_mask(_XDisplay* display);

}  // namespace orvane::x11_clipboard
