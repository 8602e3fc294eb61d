#pragma once

// Runs work items on a pool of threads while the calling thread reports
// progress: the callback is only ever called on the calling thread, once
// per finished item at most, and a false answer stops the workers after
// their current item and raises the cancellation error. The first error of
// a worker stops the others and is raised again on the calling thread.

#include <functional>
#include <string>

#include "host/progress.h"

namespace quaro::host::gdal {

// The worker of one thread: called with item indices, one after another.
using ItemWorker = std::function<void(int item)>;
// Makes a thread's worker (its own dataset handles and buffers) on that thread.
using WorkerFactory = std::function<ItemWorker()>;

// 0 threads means one per CPU the calling thread may run on (its affinity).
int ThreadCount(int requested);

void RunParallel(int itemCount, int threads, const WorkerFactory& makeWorker, const Progress& progress,
                 const std::string& message);

}  // namespace quaro::host::gdal
