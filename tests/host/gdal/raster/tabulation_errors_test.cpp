// The tabulation core's faults as the raster host reports them: the
// product's error, its number and the core's message, from every entry
// point that reaches the core (tabulating, counting a zone raster's cells
// for its table, writing it).

#include <gdal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;
using tabulation::TabulationError;

template <class Call>
void ExpectError(Call&& call, std::int32_t number, const std::string& message, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << ": no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), number) << what;
    EXPECT_EQ(error.description(), message) << what;
  }
}

// Each kind keeps its message and takes the number the product has always
// given it: a class raster of fractions is a type mismatch, the rest are
// failures of the host operation.
TEST(TabulationErrors, EachKindBecomesTheProductsErrorWithItsMessage) {
  const std::pair<TabulationError::Kind, std::int32_t> kinds[] = {
      {TabulationError::Kind::GridsDiffer, errc::kHost},
      {TabulationError::Kind::NotWholeNumbers, errc::kTypeMismatch},
      {TabulationError::Kind::TooManyZones, errc::kHost},
  };
  for (const auto& [kind, number] : kinds)
    ExpectError([&] { host::gdal::CallTabulation([&] { throw TabulationError(kind, "what the core says"); }); }, number,
                "what the core says", "a kind");
}

// 2049 units over one cell: more zones meet it than a window has slots.
TEST(TabulationErrors, TooManyZonesOnOneCellIsRefusedByEveryPassThatBurnsThem) {
  TestGrid grid;
  TempDir dir;
  WriteClassRaster((dir / "lc.tif").string(), grid, PatchyClasses(grid), 0.0, GDT_Byte);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());
  std::vector<TestFeature> crowded;
  for (std::int64_t key = 0; key <= 2048; ++key)
    crowded.push_back({Value(key), "POLYGON((1002 1992,1004 1992,1004 1994,1002 1994,1002 1992))"});
  host::FeatureDescription features;
  features.featureClass = MakeUnits(crowded, FieldType::Integer);
  features.valueField = "UNIT";
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {2, 0, 0});
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  auto zones = analysis->FeaturesToRaster(features, dir.path().string(), "crowded", host::NoProgress());

  const std::string message = "More than 2048 zones reach one cell";
  ExpectError([&] { analysis->TabulateAreaWithNoData(*zones, "Value", *classes, host::NoProgress()); }, errc::kHost,
              message, "tabulating");
  ExpectError([&] { zones->AttributeTable(); }, errc::kHost, message, "the attribute table");
  ExpectError([&] { analysis->WriteRaster(*zones, host::NoProgress()); }, errc::kHost, message, "writing");
  EXPECT_FALSE(std::filesystem::exists(dir / "crowded.tif"));
}

}  // namespace
}  // namespace quaro::test
