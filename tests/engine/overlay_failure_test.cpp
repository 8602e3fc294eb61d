// An overlay that fails (the disk, the geometry engine, a cancel) is an
// error of the step that asked for it, never "no overlap": the scenario or
// density step reports it and the run stops, rather than going on without
// the layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/cls_is_ds_adjustment.h"
#include "engine/cls_population_density.h"
#include "engine_fakes.h"
#include "host/gdal/gdal_workspace.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

using host::FieldType;

// Sets up inputs that are valid in themselves, so that the overlay is what fails. application_ is
// given pointers to workspaces_ and geoprocessor_, so both stay declared before it and are
// destroyed after it.
class OverlayFailureTest : public ::testing::Test {
 protected:
  OverlayFailureTest() {
    std::filesystem::create_directories(dir_.path() / "temp");
    application_.SetWorkspaceFactory(&workspaces_);
    application_.SetGeoprocessor(&geoprocessor_);  // its Intersect raises
    reference_.name = "Albers";
    reference_.wkt = "PROJCS[albers]";
  }

  // Each layer made here holds the same 10 by 10 square in the same coordinate system. Two of them
  // do overlap, so a message about no overlap would be untrue.
  host::MemoryFeatureLayerPtr Polygons(const std::string& name) {
    auto layer = host::MakePolygonLayer(name, {{"UID", FieldType::Integer, 6}}, reference_);
    layer->AddFeature(host::MakeRectangle(0, 0, 10, 10), {std::int64_t{1}});
    return layer;
  }

  // Looks for the word in any message shown to the user. Failures go to reports_ instead, so the
  // two outcomes can be told apart.
  bool ToldNoOverlap() const {
    for (const ui::ShownMessage& shown : prompts_.Messages())
      if (shown.text.find("overlap") != std::string::npos) return true;
    return false;
  }

  RecordedReports reports_;
  TempDir dir_;
  host::gdal::GdalWorkspaceFactory workspaces_;
  FakeGeoprocessor geoprocessor_;
  host::MemoryApplication application_;
  ui::ScriptedPrompts prompts_;
  host::SpatialReference reference_;
};

TEST_F(OverlayFailureTest, AScenarioWhoseOverlayFailsStopsTheRunWithTheError) {
  auto table = host::MakeTable("areas", {{"UID", FieldType::Text, 30}});
  const LandClasses classes;
  auto grid = host::MakeRasterLayer("lc", 10, 10, host::Envelope{0, 0, 100, 100});
  // The grid gets the same system as the layers, so that a projection question does not end the
  // step before the overlay is reached.
  std::dynamic_pointer_cast<host::MemoryRaster>(grid->Raster())->SetSpatialReference(reference_);
  engine::clsISDSAdjustment adjustment(application_, prompts_);
  host::TablePtr result = adjustment.isDSAdjustment(
      {{dir_.path().string(), grid, &classes, PopDensityOption::Medium, GridUnit::Meters},
       table, Polygons("dev"), Polygons("sheds"), "UID", 23, "zones", "areas", "dsInt", {}});
  // Null tells the caller to stop. Returning the input table would mean going on without the
  // scenario.
  EXPECT_EQ(result, nullptr);
  // Exactly one report, asserted before it is indexed: the failure must be neither swallowed nor
  // told twice.
  ASSERT_EQ(reports_.Reports().size(), 1u);
  EXPECT_NE(reports_.Reports()[0].find("Intersect is not part of this fake"), std::string::npos) << reports_.Reports()[0];
  EXPECT_FALSE(ToldNoOverlap());
}

TEST_F(OverlayFailureTest, ADensityOverlayThatFailsIsReportedAndMakesNoPieces) {
  engine::clsPopulationDensity density(application_, prompts_);
  host::MemoryMap map;
  // The density step signals the failure by returning false, where the scenario step returns a
  // null table; the report carries the same error text in both.
  EXPECT_FALSE(density.DensityCalculation(Polygons("tracts"), "DENS", 1000, 200, Polygons("sheds"), "UID", map,
                                          dir_.path().string()));
  ASSERT_EQ(reports_.Reports().size(), 1u);
  EXPECT_NE(reports_.Reports()[0].find("Intersect is not part of this fake"), std::string::npos) << reports_.Reports()[0];
}

}  // namespace
}  // namespace quaro::test
