#include "platform/linux/worker_pool.h"

#include <glib.h>

#include "platform/linux/guarded_call.h"

namespace orvane::platform {

struct WorkerPool::Impl {
  GThreadPool* pool = nullptr;

  static void run(gpointer data, gpointer) {
    const std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    run_guarded(*task, "worker task");
  }
};

WorkerPool::WorkerPool(int threads) : impl_(std::make_unique<Impl>()) {
  impl_->pool = g_thread_pool_new(Impl::run, nullptr, threads, FALSE, nullptr);
}

WorkerPool::~WorkerPool() {
  // Never wait here: a running task may itself be waiting for the main
  // thread, which is the one tearing the pool down.
  g_thread_pool_free(impl_->pool, TRUE, FALSE);
}

void WorkerPool::spawn(std::function<void()> task) {
  g_thread_pool_push(impl_->pool, new std::function<void()>(std::move(task)), nullptr);
}

}  // namespace orvane::platform
