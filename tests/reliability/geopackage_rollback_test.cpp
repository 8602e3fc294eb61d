// A run into a GeoPackage cancelled at any point: its transaction rolls
// back, so the GeoPackage (an earlier result layer and every other layer)
// is as it was byte for byte, the files beside it too, and a GeoPackage
// the run made is gone; so is a GeoPackage that takes the class table.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "engine_run.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// Cancels at the first progress report at or past `fraction`.
std::function<bool(double, std::string_view)> CancelAt(double fraction, std::string* where) {
  auto done = std::make_shared<bool>(false);
  return [=](double at, std::string_view message) {
    if (*done || at < fraction) return true;
    *done = true;
    *where = std::to_string(at) + " " + std::string(message);
    return false;
  };
}

TEST(GeoPackageRollback, CancelledRunLeavesTheGeoPackageAndItsFilesByteForByte) {
  // 0.85: the result layer made and half written; 1: everything written,
  // nothing committed yet.
  for (double fraction : {0.0, 0.5, 0.85, 0.96, 1.0}) {
    SCOPED_TRACE(fraction);
    EngineRun run;
    ASSERT_TRUE(run.Run({}, "result.gpkg")) << run.prompts.Describe();
    run.prompts.Clear();
    const auto before = FolderBytes(run.OutFolder());
    ASSERT_EQ(before.count("result.gpkg"), 1u);
    ASSERT_EQ(before.count("result.gpkg.result.lyr"), 1u);
    std::string where = "never";
    EXPECT_FALSE(run.Run(CancelAt(fraction, &where), "result.gpkg")) << "cancelled at " << where;
    EXPECT_TRUE(run.TempEmpty());
    EXPECT_EQ(FolderBytes(run.OutFolder()), before) << "cancelled at " << where;

    // Into a GeoPackage that wasn't there: nothing is left of it.
    where = "never";
    EXPECT_FALSE(run.Run(CancelAt(fraction, &where), "fresh.gpkg")) << "cancelled at " << where;
    EXPECT_EQ(FolderBytes(run.OutFolder()), before) << "cancelled at " << where;

    run.prompts.Clear();
    EXPECT_TRUE(run.Run({}, "result.gpkg")) << run.prompts.Describe();
  }
}

TEST(GeoPackageRollback, CancelledRunLeavesTheClassTablesGeoPackageByteForByte) {
  for (double fraction : {0.0, 0.5, 0.85, 0.96, 1.0}) {
    SCOPED_TRACE(fraction);
    EngineRun run;
    const std::string inOutput = (run.OutFolder() / "result.gpkg").string() + ":classes";
    const std::string inOther = (run.OutFolder() / "other.gpkg").string() + ":classes";
    for (const std::string& table : {inOutput, inOther}) {
      run.classTable = table;
      ASSERT_TRUE(run.Run({}, "result.gpkg")) << run.prompts.Describe();
    }
    run.prompts.Clear();
    const auto before = FolderBytes(run.OutFolder());
    ASSERT_EQ(before.count("other.gpkg"), 1u);

    const std::string fresh = (run.OutFolder() / "fresh.gpkg").string() + ":classes";
    for (const std::string& table : {inOutput, inOther, fresh}) {
      SCOPED_TRACE(table);
      for (const char* output : {"result.gpkg", "result.shp"}) {
        run.classTable = table;
        std::string where = "never";
        EXPECT_FALSE(run.Run(CancelAt(fraction, &where), output)) << "cancelled at " << where;
        EXPECT_TRUE(run.TempEmpty());
        EXPECT_EQ(FolderBytes(run.OutFolder()), before) << output << " cancelled at " << where;
      }
    }
  }
}

}  // namespace
}  // namespace quaro::test
