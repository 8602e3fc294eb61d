// The worker pool of the raster passes: how many threads it starts, which
// the CPUs a process may run on bound (taskset, cgroup cpusets), and how a
// worker's error and a stopping progress check reach the caller.

#include <sched.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tabulation/parallel_windows.h"

namespace quaro::test {
namespace {

using tabulation::ItemWorker;
using tabulation::RunParallel;
using tabulation::ThreadCount;
using tabulation::WorkerFactory;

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
  WorkerFactory factory = [&]() -> ItemWorker {
    std::lock_guard lock(mutex);
    ++made;
    workers.insert(std::this_thread::get_id());
    return [](int) {};
  };
  RunParallel(400, threads, factory, nullptr);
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

// Marks, when the thread that made it ends, that its worker has left the
// pass: by then the pool has recorded the worker's error.
struct ThreadEndMark {
  std::atomic<bool>* ended = nullptr;
  ~ThreadEndMark() {
    if (ended) {
      ended->store(true);
      ended->notify_all();
    }
  }
};

// Items past the failing one wait until its thread has left the pass, so
// that however the threads are scheduled the others cannot run through
// the items before the error is known: each may finish the one it holds.
TEST(ParallelWindows, AWorkersErrorStopsThePassAndIsRaisedOnTheCaller) {
  constexpr int kThreads = 16;
  constexpr int kFailing = 37;
  std::atomic<bool> failedThreadEnded{false};
  std::atomic<int> done{0};
  WorkerFactory factory = [&]() -> ItemWorker {
    thread_local ThreadEndMark mark;
    return [&](int item) {
      if (item == kFailing) {
        mark.ended = &failedThreadEnded;
        throw std::runtime_error("window 37 is unreadable");
      }
      if (item > kFailing) failedThreadEnded.wait(false);
      ++done;
    };
  };
  try {
    RunParallel(100000, kThreads, factory, nullptr);
    FAIL() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "window 37 is unreadable");
  }
  EXPECT_TRUE(failedThreadEnded.load());
  // The 37 items before the failing one, and at most one more on each of
  // the other 15 threads.
  EXPECT_GE(done.load(), 37);
  EXPECT_LE(done.load(), 37 + 15);
}

// Items past the first few wait until the check has been called, and then
// take a while, so that the pass cannot finish before the check stops it.
TEST(ParallelWindows, TheProgressCheckRunsOnTheCallerAndItsErrorStopsThePass) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> checkedOnce{false};
  std::atomic<int> done{0};
  std::vector<double> fractions;
  bool elsewhere = false;
  tabulation::ProgressCheck check = [&](double fraction) {
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    fractions.push_back(fraction);
    if (fraction > 0) {
      checkedOnce = true;
      throw std::runtime_error("stopped by the check");
    }
  };
  WorkerFactory factory = [&]() -> ItemWorker {
    return [&](int item) {
      if (item >= 4) {
        while (!checkedOnce) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ++done;
    };
  };
  try {
    RunParallel(10000, 4, factory, check);
    FAIL() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "stopped by the check");
  }
  EXPECT_FALSE(elsewhere);
  ASSERT_EQ(fractions.size(), 2u);  // at the start, then once an item is done
  EXPECT_EQ(fractions[0], 0.0);
  EXPECT_GT(fractions[1], 0.0);
  EXPECT_LT(done.load(), 10000);  // the workers stopped: a millisecond an item would take 2.5 seconds
}

}  // namespace
}  // namespace quaro::test
