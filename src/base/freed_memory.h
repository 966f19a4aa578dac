// Memory the process has freed goes back to the system, rather than staying
// in the C library's heap until the next allocation that fits.
//
// A capture of a 4K screenshot passes through buffers of 5 to 33 MB (the
// PNG, its pixels, base64 text). glibc maps a big buffer of its own and
// gives it back when it is freed, but each such free raises the size below
// which the next buffers come from the heap instead (up to 32 MiB), and the
// heap keeps what is freed in it: after one screenshot the process stayed
// about 60 MB above its idle size, for nothing.
#pragma once

namespace orvane::base {

// Fixes the size from which buffers get a mapping of their own (and are
// unmapped when freed) at 1 MiB, instead of letting it grow; and keeps one
// heap for all threads, since glibc gives back the free end of the main heap
// only (a thread's own heap kept 33 MB after a screenshot; the process has
// few threads that allocate at once). Call once, first thing in main,
// before any thread starts.
void return_big_buffers_when_freed();

// Hands back the free pages still inside the heap (holes between smaller
// live blocks, and its free end). About a millisecond; call where a large
// content has just been let go of, or where the process goes idle.
void release_freed_memory();

}  // namespace orvane::base
