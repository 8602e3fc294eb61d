/*
 * Runs numbered items on a pool of threads while the calling thread waits and reports progress.
 * Workers draw numbers from one atomic counter, so no item is handed out twice. A failure in a
 * worker or in the progress call keeps further items from starting, and is rethrown here after the
 * pool has joined.
 */
#include "host/gdal/raster/parallel_windows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quaro::host::gdal {

int ThreadCount(int requested) {
  if (requested > 0) return requested;
  // hardware_concurrency may return 0 when the number is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunParallel(int itemCount, int threads, const WorkerFactory& makeWorker, const Progress& progress,
                 const std::string& message) {
  CheckProgress(progress, 0.0, message);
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
      // Made on the thread that uses it, so each thread has its own worker.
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
  while (running > 0) {
    changed.wait(lock, [&] { return running == 0 || finished != reported; });
    if (finished == reported) continue;
    reported = finished;
    if (progressFailure) continue;
    // Released so that workers can go on counting during the progress call; several items finished
    // meanwhile are reported as one step.
    lock.unlock();
    try {
      CheckProgress(progress, static_cast<double>(reported) / itemCount, message);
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

}  // namespace quaro::host::gdal
