#include "base/freed_memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane::base {

namespace {
// Below this, blocks come from the heap (cheap to take and give back); at
// and above it, a block is big enough that a mapping of its own costs
// little beside what it holds.
constexpr int kOwnMappingFrom = 1 << 20;
}  // namespace

void return_big_buffers_when_freed() {
#if defined(__GLIBC__)
  // Setting the threshold also stops glibc raising it after each free.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

void release_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
  // malloc_trim gives back the free end of the main heap only. A thread's
  // own heap gives back its free end when a large block next to it is
  // freed: one block taken from that end and freed at once does it for the
  // heap of the calling thread.
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,hicpp-no-malloc)
  void* nudge = std::malloc(kOwnMappingFrom / 4);
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,hicpp-no-malloc)
  std::free(nudge);
#endif
}

}  // namespace orvane::base
