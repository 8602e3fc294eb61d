// The worker pool of the raster passes: items on several threads, progress on the calling one.
//
// The progress check is only ever called on the calling thread, once per
// finished item at most; when it throws, the workers stop after their
// current item and its error is raised. The first error of a worker stops
// the others and is raised again on the calling thread.

#pragma once

#include <functional>

namespace quaro::tabulation {

// The worker of one thread: called with item indices, one after another.
using ItemWorker = std::function<void(int item)>;
// Makes a thread's worker (its own dataset handles and buffers) on that thread.
using WorkerFactory = std::function<ItemWorker()>;
// Told the fraction done (0 to 1); throws to stop the pass. Empty: no check.
using ProgressCheck = std::function<void(double fraction)>;

// 0 threads means one per CPU the calling thread may run on (its affinity).
int ThreadCount(int requested);

void RunParallel(int itemCount, int threads, const WorkerFactory& makeWorker, const ProgressCheck& check);

}  // namespace quaro::tabulation
