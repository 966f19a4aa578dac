#include "base/rebuildable_caches.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "base/freed_memory.h"

namespace orvane::base {
namespace {

std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<RebuildableCache*>& registry() {
  static std::vector<RebuildableCache*> caches;
  return caches;
}

}  // namespace

RebuildableCache::RebuildableCache(std::function<void()> release) : release_(std::move(release)) {
  const std::lock_guard lock(registry_mutex());
  registry().push_back(this);
}

RebuildableCache::~RebuildableCache() {
  // Waits for a release in progress, so none runs on a cache that is gone.
  const std::lock_guard lock(registry_mutex());
  std::erase(registry(), this);
}

void release_caches_and_freed_memory() {
  {
    const std::lock_guard lock(registry_mutex());
    for (RebuildableCache* cache : registry()) {
      // A release that fails leaves its cache as it was; the next one tries
      // again.
      try {
        cache->release_();
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch)
      }
    }
  }
  release_freed_memory();
}

}  // namespace orvane::base
