// The worker pool of the raster passes: how many threads it starts, which
// the CPUs a process may run on bound (taskset, cgroup cpusets), and how a
// worker's error reaches the caller.

#include <sched.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/raster/parallel_windows.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::gdal::RunParallel;
using host::gdal::ThreadCount;

// The CPUs this thread may run on, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// Runs body on a thread allowed only the first `count` CPUs of this one.
template <class Body>
void OnCpus(std::size_t count, Body body) {
  const std::vector<int> cpus = AllowedCpus();
  ASSERT_GE(cpus.size(), count);
  std::thread thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    body();
  });
  thread.join();
}

// The threads a pass of many small items starts: each makes its worker
// on its own thread, and none is the caller's.
int ThreadsOfAPass(int threads) {
  std::mutex mutex;
  std::set<std::thread::id> workers;
  int made = 0;
  host::gdal::WorkerFactory factory = [&]() -> host::gdal::ItemWorker {
    std::lock_guard lock(mutex);
    ++made;
    workers.insert(std::this_thread::get_id());
    return [](int) {};
  };
  RunParallel(400, threads, factory, host::NoProgress(), "Counting");
  EXPECT_EQ(static_cast<int>(workers.size()), made);
  EXPECT_EQ(workers.count(std::this_thread::get_id()), 0u);
  return made;
}

TEST(ParallelWindows, ThreadCountIsTheRequestOrTheCpusTheThreadMayRunOn) {
  EXPECT_EQ(ThreadCount(3), 3);
  EXPECT_EQ(ThreadCount(1), 1);
  EXPECT_EQ(ThreadCount(0), static_cast<int>(AllowedCpus().size()));
  OnCpus(1, [] { EXPECT_EQ(ThreadCount(0), 1); });
  if (AllowedCpus().size() >= 2) {
    OnCpus(2, [] {
      EXPECT_EQ(ThreadCount(0), 2);
      EXPECT_EQ(ThreadCount(5), 5);  // a request is kept, even past the CPUs
    });
  }
}

TEST(ParallelWindows, APassRunsOnTheThreadsAskedForOrOnePerAllowedCpu) {
  EXPECT_EQ(ThreadsOfAPass(1), 1);
  EXPECT_EQ(ThreadsOfAPass(6), 6);
  EXPECT_EQ(ThreadsOfAPass(16), 16);  // more threads than CPUs, when asked
  OnCpus(1, [] { EXPECT_EQ(ThreadsOfAPass(0), 1); });
  if (AllowedCpus().size() >= 2) {
    OnCpus(2, [] { EXPECT_EQ(ThreadsOfAPass(0), 2); });
  }
}

TEST(ParallelWindows, AWorkersErrorStopsThePassAndIsRaisedOnTheCaller) {
  std::atomic<int> done{0};
  host::gdal::WorkerFactory factory = [&]() -> host::gdal::ItemWorker {
    return [&](int item) {
      if (item == 37) throw Error(errc::kHost, kErrorSource, "window 37 is unreadable");
      ++done;
    };
  };
  try {
    RunParallel(100000, 16, factory, host::NoProgress(), "Counting");
    FAIL() << "no error raised";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "window 37 is unreadable");
  }
  EXPECT_LT(done.load(), 100000 - 1);  // the others stopped early
}

TEST(ParallelWindows, ThreadCountsOutsideZeroToTheMostAreRefused) {
  RecordingWorkspaces workspaces;
  for (int threads : {-1, 1025}) {
    try {
      host::gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
      ADD_FAILURE() << threads << " threads accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), errc::kInvalidProcedureCall) << threads;
      EXPECT_NE(std::string(error.what()).find(std::to_string(threads)), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(host::gdal::MakeGdalRasterAnalysis(workspaces, {1024, 0, 0}));
  EXPECT_NO_THROW(host::gdal::MakeGdalRasterAnalysis(workspaces, {0, 0, 0}));
}

}  // namespace
}  // namespace quaro::test
