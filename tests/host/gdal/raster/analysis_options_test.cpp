// The raster host's options: thread counts a caller may ask for.

#include <gtest/gtest.h>

#include <string>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "util/error.h"

namespace quaro::test {
namespace {

// Tests both sides of each limit: -1 and 1025 are refused, 0 and 1024 accepted. The error must
// name the refused count.
TEST(RasterAnalysisOptions, ThreadCountsOutsideZeroToTheMostAreRefused) {
  RecordingWorkspaces workspaces;
  for (int threads : {-1, 1025}) {
    try {
      host::gdal::MakeGdalRasterAnalysis(workspaces, {threads, 0, 0});
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the second count is still tried
      // after the first was wrongly accepted.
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
