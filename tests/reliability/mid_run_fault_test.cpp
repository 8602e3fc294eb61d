// Faults in the middle of a run: the output folder going away or read-only,
// a full disk, a truncated land-cover file, a run cancelled from its
// progress callback. After each: temp empty, the store as it was, the
// output folder as it was before the run (an earlier result byte for byte,
// nothing half-written beside it), and the next run works.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine_run.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// A finished run's result, so that a stopped run has something to spare.
std::map<std::string, std::string> EarlierResult(EngineRun& run) {
  EXPECT_TRUE(run.Run()) << run.prompts.Describe();
  run.prompts.Clear();
  const auto before = FolderBytes(run.OutFolder());
  EXPECT_EQ(before.count("result.shp"), 1u);
  EXPECT_EQ(before.count("result.prm"), 1u);
  return before;
}

// Calls `fault` once, at the first progress report past `fraction`, and
// keeps that report's fraction and message in `where` for the failure texts.
std::function<bool(double, std::string_view)> FaultAt(double fraction, std::function<bool()> fault,
                                                      std::string* where) {
  auto done = std::make_shared<bool>(false);
  return [=](double at, std::string_view message) {
    if (*done || at < fraction) return true;
    *done = true;
    *where = std::to_string(at) + " " + std::string(message);
    return fault();
  };
}

TEST(EngineFaults, CancelledRunsLeaveNothingAndTheNextRunWorks) {
  for (double fraction : {0.0, 0.2, 0.5, 0.8, 0.95}) {
    SCOPED_TRACE(fraction);
    EngineRun run;
    const auto before = EarlierResult(run);
    std::string where = "never";
    EXPECT_FALSE(run.Run(FaultAt(fraction, [] { return false; }, &where))) << "cancelled at " << where;
    EXPECT_TRUE(run.TempEmpty());
    EXPECT_EQ(FolderBytes(run.OutFolder()), before) << "cancelled at " << where;
    run.prompts.Clear();
    EXPECT_TRUE(run.Run({}, "next.shp")) << run.prompts.Describe();
    EXPECT_TRUE(fs::exists(run.OutFolder() / "next.shp"));
  }
}

// The class table belongs to the result: a run cancelled at any point,
// after the table was written too, leaves the older one as it was.
TEST(EngineFaults, CancelledRunsKeepTheOlderClassTable) {
  for (double fraction : {0.2, 0.9, 1.0}) {  // 1: after the reports, the last check
    SCOPED_TRACE(fraction);
    EngineRun run;
    run.classTable = run.OutFolder() / "classes.csv";
    const auto before = EarlierResult(run);
    ASSERT_EQ(before.count("classes.csv"), 1u);
    ASSERT_EQ(before.at("classes.csv").rfind("unit,class_value,class_name,land_area,impervious_area\r\n", 0), 0u);
    std::string where = "never";
    EXPECT_FALSE(run.Run(FaultAt(fraction, [] { return false; }, &where))) << "cancelled at " << where;
    EXPECT_EQ(FolderBytes(run.OutFolder()), before) << "cancelled at " << where;
  }
}

// Even root can't write into a folder that has become a file.
TEST(EngineFaults, OutputFolderReplacedByAFileMidRunStopsTheRun) {
  for (double fraction : {0.2, 0.6, 0.9}) {
    SCOPED_TRACE(fraction);
    EngineRun run;
    const fs::path out = run.OutFolder();
    const auto before = EarlierResult(run);
    std::string where = "never";
    const bool written = run.Run(FaultAt(
        fraction,
        [&] {
          fs::rename(out, out.string() + ".gone");
          WriteFile(out, "not a folder");
          return true;
        },
        &where));
    EXPECT_FALSE(written) << "replaced at " << where;
    EXPECT_TRUE(run.TempEmpty());
    EXPECT_FALSE(run.prompts.Messages().empty() && run.reports.empty()) << "stopped without a word";
    fs::remove(out);
    fs::rename(out.string() + ".gone", out);
    EXPECT_EQ(FolderBytes(out), before) << "replaced at " << where;
    run.prompts.Clear();
    EXPECT_TRUE(run.Run({}, "next.shp")) << run.prompts.Describe();
  }
}

TEST(EngineFaults, OutputFolderMadeReadOnlyMidRunStopsTheRun) {
  if (RunningAsRoot()) {
    const ChildResult child = RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  EngineRun run;
  const fs::path out = run.OutFolder();
  const auto before = EarlierResult(run);
  std::string where = "never";
  EXPECT_FALSE(run.Run(FaultAt(
      0.5,
      [&] {
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
        return true;
      },
      &where)))
      << "made read-only at " << where;
  fs::permissions(out, fs::perms::owner_all);
  EXPECT_TRUE(run.TempEmpty());
  // The run could not even tidy its hidden staging folder away in a
  // read-only folder; what the user sees is as it was.
  auto after = FolderBytes(out);
  std::erase_if(after, [](const auto& entry) { return entry.first.rfind(".quaro-", 0) == 0; });
  EXPECT_EQ(after, before) << "made read-only at " << where;
  // The next run into that output clears it.
  EXPECT_TRUE(run.Run());
  for (const auto& [name, bytes] : FolderBytes(out)) EXPECT_NE(name.rfind(".quaro", 0), 0u) << name;
}

class CommandLineFaults : public RunFixture {};

// A file-size limit on the child makes every write past it fail, as on a
// full disk. Whatever the limit, the run either writes a whole result or
// stops cleanly.
TEST_F(CommandLineFaults, FullDiskAtAnyPointStopsCleanlyOrWritesAWholeResult) {
  int stopped = 0;
  for (std::uint64_t limit : {64, 256, 1024, 2048, 4096, 8192, 16384, 65536}) {
    SCOPED_TRACE(limit);
    fs::remove_all(OutFolder());
    fs::create_directories(OutFolder());
    const QuaroResult result = RunQuaro(RunArgs(Geo("units.shp"), Geo("lc.tif")), limit);
    if (result.exitCode == 0) {
      const auto units = ReadResults(Out().string());
      ASSERT_EQ(units.size(), 2u);
      for (const auto& [key, unit] : units) EXPECT_EQ(unit.complete, "Y") << key;
      EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
    } else {
      ++stopped;
      ExpectStoppedCleanly(result);
    }
  }
  EXPECT_GT(stopped, 0) << "no limit was low enough to stop a run";
  ExpectNextRunWorks();
}

TEST_F(CommandLineFaults, TruncatedLandCoverStopsWithAMessage) {
  const fs::path cut = root_ / "lc_cut.tif";
  fs::copy_file(Geodata() / "lc.tif", cut);
  fs::resize_file(cut, fs::file_size(cut) - 300);
  const QuaroResult result = Run(Geo("units.shp"), cut.string());
  ExpectStoppedCleanly(result);
  EXPECT_FALSE(fs::exists(Out())) << result.err;
  ExpectNextRunWorks();
}

}  // namespace
}  // namespace quaro::test
