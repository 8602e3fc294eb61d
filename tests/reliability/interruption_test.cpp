// `quaro run` stopped from outside: Ctrl-C and SIGTERM end the run as a
// cancel does (its own exit status, temp cleared, the lock let go, an
// earlier result untouched); a run killed outright leaves nothing that stops
// the next one.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/run_lock.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

class Interruption : public RunFixture {
 protected:
  // The output folder's entries with their bytes, hidden ones included.
  std::map<std::string, std::string> OutputBytes() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(OutFolder()))
      entries[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "(folder)";
    return entries;
  }

  // A run over the large data into result.shp, held still (SIGSTOP) once it
  // has written its parameter file: the signal the test sends then meets it
  // surely in the middle.
  std::unique_ptr<QuaroProcess> StartLargeRunAndHoldIt() {
    const fs::path large = LargeGeodata();
    auto run = std::make_unique<QuaroProcess>(
        RunArgs((large / "units_large.shp").string(), (large / "lc_large.tif").string()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(Temp() / "model_params.txt") && run->Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run->Pause();
    EXPECT_TRUE(run->Running()) << "the run ended before it could be met: " << run->Wait().err;
    return run;
  }
};

TEST_F(Interruption, CtrlCAndSigtermStopTheRunWithTheirStatusAndLeaveTheEarlierResult) {
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
    const auto before = OutputBytes();

    auto run = StartLargeRunAndHoldIt();
    run->Signal(signal);
    run->Resume();
    const QuaroResult result = run->Wait();
    EXPECT_EQ(result.exitCode, status) << result.err;
    EXPECT_TRUE(Contains(result.err, "interrupted")) << result.err;
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Temp() / engine::kRunLockFileName));
    EXPECT_EQ(OutputBytes(), before);
  }
  ExpectNextRunWorks();
}

TEST_F(Interruption, ARunKilledOutrightLeavesNothingThatStopsTheNext) {
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
  const auto before = OutputBytes();
  auto run = StartLargeRunAndHoldIt();
  run->Signal(SIGKILL);
  EXPECT_EQ(run->Wait().exitCode, -1);
  EXPECT_NE(TempLeftovers(), std::vector<std::string>{}) << "the killed run should have left its parameter file";
  auto after = OutputBytes();
  std::erase_if(after, [](const auto& entry) { return entry.first.front() == '.'; });
  EXPECT_EQ(after, before) << "a killed run touched the earlier result";

  const QuaroResult next = Run(Geo("units.shp"), Geo("lc.tif"));
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(ReadResults(Out().string()).size(), 2u);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  for (const auto& [name, bytes] : OutputBytes()) EXPECT_NE(name.front(), '.') << "left behind: " << name;
}

}  // namespace
}  // namespace quaro::test
