// GDALAllRegister rewrites GDAL's driver manager (its drivers.ini path, its
// driver order) without a lock. When every worker of a parallel pass called
// it on opening its own handle, about one whole run in thirty died with a
// corrupted heap. This suite puts its own GDALAllRegister in front of
// GDAL's: it forwards each call, held open a few milliseconds so that two
// callers at once cannot miss each other, and counts such overlaps.

#include <dlfcn.h>
#include <gdal.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"

namespace {

std::atomic<int> registering{0};
std::atomic<int> overlaps{0};

}  // namespace

void GDALAllRegister() {
  using Register = void (*)();
  static const auto real = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "GDALAllRegister"));
  if (registering.fetch_add(1) > 0) overlaps.fetch_add(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  real();
  registering.fetch_sub(1);
}

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

TEST(DriverRegistration, ParallelPassesNeverRegisterDriversOnTwoThreadsAtOnce) {
  TestGrid grid;
  TempDir dir;
  WriteClassRaster((dir / "lc.tif").string(), grid, PatchyClasses(grid), 0.0, GDT_Byte);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());
  host::FeatureDescription features;
  // One unit over the whole grid: it meets the no-data patches.
  features.featureClass =
      MakeUnits({{Value(std::int64_t{1}), "POLYGON((1000 1940,1080 1940,1080 2000,1000 2000,1000 1940))"}}, FieldType::Integer);
  features.valueField = "UNIT";
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {8, 2, 3});
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  auto zones = analysis->FeaturesToRaster(features, dir.path().string(), "tmpZone", host::NoProgress());
  ASSERT_EQ(overlaps.load(), 0);  // the setup registers on this thread only

  // Each pass opens the class raster once per worker, eight at a time.
  const auto result = analysis->TabulateAreaWithNoData(*zones, "Value", *classes, host::NoProgress());
  ASSERT_TRUE(result.table);
  EXPECT_EQ(analysis->FeaturesTouchingNoData(*features.featureClass, *classes, host::NoProgress()).size(), 1u);
  auto noData = analysis->IsNull(*classes, host::NoProgress());
  analysis->RasterToPolygons(*noData, dir.path().string(), "noData", host::NoProgress());
  EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace quaro::test
