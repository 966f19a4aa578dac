// Caches that can be filled again from where they came, given back when the
// process goes idle (the panel hides) rather than held for hours.
//
// The SQL bridge's page cache is one: a screenshot read back for the card or
// a copy passes about 1400 pages through it, which then stayed (up to the
// cache's 32 MiB) while the panel was hidden. Whoever owns such a cache
// registers a release; `release_caches_and_freed_memory` runs every
// registered release, then gives the freed memory back to the system.
#pragma once

#include <functional>

namespace orvane::base {

// Registered for as long as it lives. The release may run on any thread, so
// it must not wait for long (try a lock rather than wait on it) and must
// not call back into this registry.
class RebuildableCache {
 public:
  explicit RebuildableCache(std::function<void()> release);
  ~RebuildableCache();
  RebuildableCache(const RebuildableCache&) = delete;
  RebuildableCache& operator=(const RebuildableCache&) = delete;

 private:
  friend void release_caches_and_freed_memory();
  std::function<void()> release_;
};

// Runs every registered release, then release_freed_memory().
void release_caches_and_freed_memory();

}  // namespace orvane::base
