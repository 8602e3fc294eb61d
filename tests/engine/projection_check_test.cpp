// The three places a run compares coordinate systems (analysis units and
// land-cover grid, density layer, scenario layer), over the in-memory host,
// which takes two references with the same definition as one system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cls_is_ds_adjustment.h"
#include "engine/cls_population_density.h"
#include "engine/projection_check.h"
#include "engine_fakes.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::SpatialReference;

// Builds a reference from a name for messages and a definition for comparison. The unit defaults
// to metres, so the references below differ only in these two strings.
SpatialReference Reference(std::string name, std::string wkt, host::MapUnits units = host::MapUnits::Meters) {
  SpatialReference reference;
  reference.name = std::move(name);
  reference.wkt = std::move(wkt);
  reference.units = units;
  return reference;
}

// One system in two wordings, and another system.
const SpatialReference kAlbers = Reference("Albers Conical Equal Area", "PROJCS[albers]");
// Same definition as kAlbers under another name, so it must be accepted as the same system while
// messages still show this spelling.
const SpatialReference kAlbersEsri = Reference("Albers_Conical_Equal_Area", "PROJCS[albers]");
const SpatialReference kMercator = Reference("WGS 84 / Pseudo-Mercator", "PROJCS[mercator]");

// Supplies small layers in a chosen system, and keeps what the user is shown (prompts_) apart from
// reported errors (reports_). A mismatch of systems belongs in the first and must leave the second
// empty.
class ProjectionCheckTest : public ::testing::Test {
 protected:
  host::MemoryFeatureLayerPtr Polygons(const std::string& name, const SpatialReference& reference) {
    auto layer = host::MakePolygonLayer(name, {{"UID", FieldType::Integer, 6}}, reference);
    layer->AddFeature(host::MakeRectangle(0, 0, 10, 10), {std::int64_t{1}});
    return layer;
  }

  // The layer is made without a system, which is then set on the raster behind it; the setter is
  // reached through the in-memory type, hence the cast.
  host::MemoryRasterLayerPtr Grid(const SpatialReference& reference) {
    auto layer = host::MakeRasterLayer("lc", 10, 10, host::Envelope{0, 0, 100, 100});
    std::dynamic_pointer_cast<host::MemoryRaster>(layer->Raster())->SetSpatialReference(reference);
    return layer;
  }

  RecordedReports reports_;
  host::MemoryApplication application_;
  ui::ScriptedPrompts prompts_;
};

TEST_F(ProjectionCheckTest, AnalysisUnitsAndGridMeetWhenTheirSystemsAreOneHoweverWorded) {
  struct Case {
    const char* what;
    SpatialReference units, grid;
  };
  // A missing system on either side counts as a match, even against kMercator, so the check
  // refuses only when both systems are known and differ.
  const Case cases[] = {
      {"same wording", kAlbers, kAlbers},
      {"ESRI wording of the grid's system", kAlbersEsri, kAlbers},
      {"units without a system", {}, kAlbers},
      {"grid without a system", kMercator, {}},
      {"neither has one", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(engine::CheckLandCoverProjection(prompts_, application_, *Polygons("sheds", c.units), *Grid(c.grid)));
    // Passing must also be silent: a layer without a system brings no message from this check.
    EXPECT_TRUE(prompts_.Messages().empty()) << prompts_.Describe();
  }
}

TEST_F(ProjectionCheckTest, AnalysisUnitsInAnotherSystemAreRefusedNamingBothSystems) {
  EXPECT_FALSE(engine::CheckLandCoverProjection(prompts_, application_, *Polygons("sheds", kMercator), *Grid(kAlbers)));
  // The whole message is compared, with its number and title, so a change in wording or kind of
  // box fails here. The name of each system must stand beside the layer it belongs to.
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<ui::ShownMessage>{
                {"The Analysis Layer (sheds) and the Land Cover Layer (lc) are not in the same projection.\r"
                 "Analysis Layer: WGS 84 / Pseudo-Mercator; Land Cover Layer: Albers Conical Equal Area\r"
                 "Project the Analysis Layer to the projection of the Land Cover Layer, then run the analysis again.",
                 16, "Projection"}}));
}

TEST_F(ProjectionCheckTest, DensityLayerInAnotherSystemIsToldWithBothNamesBeforeTheRunsMessage) {
  engine::clsPopulationDensity density(application_, prompts_);
  host::MemoryMap map;
  // The units carry the second spelling of the Albers system, and the message has to repeat it
  // exactly as the layer has it.
  const bool made = density.DensityCalculation(Polygons("tracts", kMercator), "DENS", 1000, 200,
                                               Polygons("sheds", kAlbersEsri), "UID", map, "/nowhere");
  // The step stops with false, as it does when an overlay fails, but no error is reported: the
  // user has already been told through the prompt.
  EXPECT_FALSE(made);
  EXPECT_TRUE(reports_.Reports().empty());
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<ui::ShownMessage>{
                {"The Analysis Layer and the Population Density Layer (tracts) are not in the same projection.\r"
                 "Analysis Layer: Albers_Conical_Equal_Area; Population Density Layer: WGS 84 / Pseudo-Mercator",
                 64, "Projection"}}));
}

TEST_F(ProjectionCheckTest, ScenarioInAnotherSystemAsksWithBothNamesAndFollowsTheAnswer) {
  auto table = host::MakeTable("areas", {{"UID", FieldType::Text, 30}});
  const LandClasses classes;
  const std::string question =
      "The Analysis Layer and the Development Scenario (dev) are not in the same projection.\r"
      "Analysis Layer: Albers Conical Equal Area; Development Scenario: WGS 84 / Pseudo-Mercator\r"
      "Would you like to continue with the analysis without this scenario?";
  // Both answers run against the same table and must bring up the same question once; only the
  // returned value differs.
  for (ui::Answer answer : {ui::Answer::Ok, ui::Answer::Cancel}) {
    SCOPED_TRACE(answer == ui::Answer::Ok ? "OK" : "Cancel");
    // The prompts are shared by the two rounds. Without clearing them, the second round would also
    // see the first question and the comparison of messages would fail.
    prompts_.Clear();
    // The answer is set before the step runs, because the question is asked and answered within
    // the call.
    prompts_.AnswerWith(answer);
    engine::clsISDSAdjustment adjustment(application_, prompts_);
    host::TablePtr result = adjustment.isDSAdjustment(
        {{"/nowhere", Grid(kAlbers), &classes, PopDensityOption::Medium, GridUnit::Meters},
         table, Polygons("dev", kMercator), Polygons("sheds", kAlbers), "UID", 23, "zones", "areas", "dsInt", {}});
    // OK returns the very table that was passed in, so the run continues without this scenario.
    // Cancel returns null, which stops the run.
    EXPECT_EQ(result, answer == ui::Answer::Ok ? host::TablePtr(table) : nullptr);
    EXPECT_EQ(prompts_.Messages(), (std::vector<ui::ShownMessage>{{question, 1, "Projection"}}));
  }
  // Reports are not cleared between the rounds, so this one check covers both answers: neither
  // leaving the scenario out nor cancelling is an error.
  EXPECT_TRUE(reports_.Reports().empty());
}

}  // namespace
}  // namespace quaro::test
