// The limits every clipboard transport reads under, whatever it speaks.
#pragma once

#include <chrono>
#include <cstddef>

namespace orvane::clipboard_core {

// A read gives up when the owner makes no progress for this long, so a
// client that never answers cannot hold up the polls after it.
inline constexpr std::chrono::milliseconds kStallTimeout{1500};
// No read takes longer than this, however steadily the owner sends: one that
// trickles a few bytes a second would otherwise hold the service for as long
// as it likes.
inline constexpr std::chrono::milliseconds kReadDeadline{8000};
// How long callers wait for a service thread that shows no sign of life.
inline constexpr std::chrono::seconds kHungAfter{30};
// How often a lost connection is tried again while nobody asks for anything.
inline constexpr std::chrono::seconds kReconnectEvery{1};
// Larger contents are refused rather than read into memory.
inline constexpr size_t kReadLimit = size_t{1} << 30;
// Content larger than this is dropped from the read cache once handed out:
// the poll that asked has its own copy and does not ask again at that serial.
inline constexpr size_t kKeepCachedUpTo = size_t{1} << 20;
// The primary selection (for "Also keep selected text"), whatever watches it:
// a selection being dragged changes many times a second, and is read once no
// change came for this long...
inline constexpr std::chrono::milliseconds kSelectionSettle{300};
// ...and selected text larger than this is not kept: a select-all in a large
// document is rarely meant for the history.
inline constexpr size_t kSelectionReadLimit = size_t{16} << 20;

}  // namespace orvane::clipboard_core
