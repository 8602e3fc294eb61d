// Many runs in one process, and two processes on one installation.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/run_lock.h"
#include "engine_run.h"
#include "process_figures.h"
#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

void RemoveOutputs(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// After a warm-up (GDAL's drivers, caches and the first allocations of
// every kind), 100 runs in a row hold on to no memory and no file.
TEST(Load, HundredRunsInOneProcessGrowNeitherMemoryNorOpenFiles) {
  EngineRun run;
  auto once = [&](int i) {
    ASSERT_TRUE(run.Run()) << "run " << i << ": " << run.prompts.Describe();
    run.prompts.Clear();
    ASSERT_TRUE(run.TempEmpty()) << "run " << i;
    RemoveOutputs(run.OutFolder());
  };
  constexpr int kWarmUp = 10;
  for (int i = 0; i < kWarmUp; ++i) once(i);
  const std::int64_t rss = ResidentKilobytes();
  const int descriptors = OpenDescriptors();
  const std::int64_t heap = LiveHeapBytes();
  for (int i = kWarmUp; i < 100 + kWarmUp; ++i) {
    once(i);
    if (HasFatalFailure()) return;
  }
  RecordProperty("rss_growth_kb", std::to_string(ResidentKilobytes() - rss));
  RecordProperty("heap_growth_bytes", std::to_string(heap >= 0 ? LiveHeapBytes() - heap : 0));
  RecordProperty("descriptors", std::to_string(OpenDescriptors()) + " after, " + std::to_string(descriptors) + " before");
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // Resident memory moves with the allocator's free lists and, under the
  // sanitizers, with the quarantine of freed blocks filling up (16 MB, see
  // asan_options.cpp): 32 MB of slack, about 300 kB a run.
  EXPECT_LT(ResidentKilobytes() - rss, 32 * 1024) << "from " << rss << " kB";
  // Live heap blocks are exact: a few kB of slack for buffers that grow once.
  if (heap >= 0) {
    EXPECT_LT(LiveHeapBytes() - heap, 64 * 1024) << "from " << heap << " bytes";
  }
  EXPECT_TRUE(run.reports.empty()) << run.reports.front();
}

// Whether the process holds a flock on the file, as the kernel lists it in
// /proc/locks ("1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF").
// Looking there takes no lock, so it never stands in the process's way.
bool HoldsFileLock(pid_t pid, const fs::path& file) {
  struct stat named {};
  if (::stat(file.c_str(), &named) != 0) return false;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    fields >> number >> kind >> mode >> access >> holder >> device;
    if (kind != "FLOCK" || holder != std::to_string(pid)) continue;
    const auto colon = device.rfind(':');
    if (colon != std::string::npos && device.substr(colon + 1) == std::to_string(named.st_ino)) return true;
  }
  return false;
}

class TwoProcesses : public RunFixture {};

// The second analysis on the installation is turned away with the lock's
// message before it touches anything; the first finishes its result. The
// first is held still, holding the lock, while the second tries, so the two
// surely meet. The lock's file exists a moment before it is locked: the
// first is held only once the kernel lists its lock.
TEST_F(TwoProcesses, SecondAnalysisIsToldAnotherIsRunningAndTheFirstIsUntouched) {
  const fs::path large = LargeGeodata();
  QuaroProcess first(RunArgs((large / "units_large.shp").string(), (large / "lc_large.tif").string(), {}, "first.shp"));
  const fs::path lock = Temp() / engine::kRunLockFileName;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool held = false;
  while (!held && first.Running() && std::chrono::steady_clock::now() < deadline) {
    if (HoldsFileLock(first.Pid(), lock)) {
      first.Pause();
      // Still the lock's holder once stopped: it cannot let go now.
      held = HoldsFileLock(first.Pid(), lock);
      if (!held) first.Resume();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ASSERT_TRUE(held) << "the first run ended before it could be met: " << first.Wait().err;

  const QuaroResult second = Run(Geo("units.shp"), Geo("lc.tif"), {}, "second.shp");
  first.Resume();
  EXPECT_EQ(second.exitCode, 1) << second.err;
  EXPECT_TRUE(Contains(second.err, engine::kAnotherRunMessage)) << second.err;
  EXPECT_FALSE(fs::exists(Out("second.shp")));

  const QuaroResult result = first.Wait();
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto units = ReadResults(Out("first.shp").string());
  EXPECT_EQ(units.size(), 16u);
  for (const auto& [key, unit] : units) EXPECT_EQ(unit.complete, "Y") << key;
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  EXPECT_EQ(StoreBytes(), shippedStore_);
  ExpectNextRunWorks();
}

}  // namespace
}  // namespace quaro::test
