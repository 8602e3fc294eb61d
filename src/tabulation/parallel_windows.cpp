#include "tabulation/parallel_windows.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quaro::tabulation {
namespace {

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// The CPUs the calling thread may run on (taskset, cgroup cpusets, batch
// schedulers), which can be far fewer than the machine has; a set sized
// for more CPUs is tried when the kernel's is larger.
int AllowedCpus() {
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 4) {
    std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(cpus));
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set.get());
    if (sched_getaffinity(0, size, set.get()) == 0) return CPU_COUNT_S(size, set.get());
    if (errno != EINVAL) break;
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int ThreadCount(int requested) {
  if (requested > 0) return requested;
  return std::max(1, AllowedCpus());
}

void RunParallel(int itemCount, int threads, const WorkerFactory& makeWorker, const ProgressCheck& check) {
  if (check) check(0.0);
  if (itemCount <= 0) return;
  threads = std::min(ThreadCount(threads), itemCount);

  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  int finished = 0;
  int running = threads;
  std::exception_ptr failure;

  auto body = [&] {
    try {
      ItemWorker work = makeWorker();
      for (int item; !stop.load(std::memory_order_relaxed) && (item = next.fetch_add(1)) < itemCount;) {
        work(item);
        std::lock_guard lock(mutex);
        ++finished;
        changed.notify_one();
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
    std::lock_guard lock(mutex);
    --running;
    changed.notify_one();
  };

  std::vector<std::jthread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.emplace_back(body);

  std::exception_ptr progressFailure;
  int reported = 0;
  std::unique_lock lock(mutex);
  // Workers may all be done before this thread first looks: the last
  // fraction is still reported, so that a cancel asked for then is heard.
  while (running > 0 || finished != reported) {
    changed.wait(lock, [&] { return running == 0 || finished != reported; });
    if (finished == reported) continue;
    reported = finished;
    if (progressFailure || !check) continue;
    lock.unlock();
    try {
      check(static_cast<double>(reported) / itemCount);
    } catch (...) {
      progressFailure = std::current_exception();
      stop = true;
    }
    lock.lock();
  }
  lock.unlock();
  pool.clear();
  if (failure) std::rethrow_exception(failure);
  if (progressFailure) std::rethrow_exception(progressFailure);
}

}  // namespace quaro::tabulation
