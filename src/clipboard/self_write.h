// The flag through which our own clipboard writes pause the monitor, so that
// it never reads the clipboard half-way through one of them.
#pragma once

#include <atomic>

namespace orvane::clipboard {

// True while the program itself is writing the clipboard. Every access is
// sequentially consistent (the default), which is all the synchronisation
// the monitor and the copy commands share.
inline std::atomic<bool> SELF_WRITE{false};

}  // namespace orvane::clipboard
