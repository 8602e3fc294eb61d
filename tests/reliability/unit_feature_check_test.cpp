// The check of the analysis units in this process, on the GDAL host: which
// features it walks (the selection when there is one), how it names the
// units, and what it does with the first unit out of range.

#include <gtest/gtest.h>

#include "engine/unit_feature_check.h"
#include "geodata_writer.h"
#include "host/gdal/gdal_host.h"
#include "run_fixture.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::engine {
namespace {

using test::Geo;

// Opens one of the generated files by name as a layer of the GDAL host, the form in which
// CheckUnitFeatures takes it.
host::FeatureLayerPtr Layer(const std::string& file) {
  return std::make_shared<host::gdal::GdalFeatureLayer>(host::gdal::OpenFeatureClass(Geo(file)));
}

// Runs the check on one layer under changing selections. The layer keeps its selection between
// calls and the prompts gather messages until cleared, so each step sets the one and clears the
// other before it compares the whole list.
TEST(UnitFeatureCheck, NamesTheFirstFiveUnitsWithoutGeometryOfWhatIsSelected) {
  // One square (UID 1, FID 0), then UID 10 to 16 without geometry (FID 1 to 7).
  host::FeatureLayerPtr layer = Layer("many_without_geometry.shp");
  ui::ScriptedPrompts prompts;
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  // Without a selection all seven features count (UID 10 to 16), but the list of names stops after
  // five and ends in dots. The square is still there to analyse, so the check returns true.
  EXPECT_EQ(
      prompts.Messages(),
      (std::vector<ui::ShownMessage>{{"7 features of many_without_geometry have no geometry and take no part in the "
                                      "analysis (UID 10, 11, 12, 13, 14, ...).",
                                      64, "No Geometry"}}));

  prompts.Clear();
  // FID 1 is UID 10 and FID 3 is UID 12, so two features are counted and both are named, without
  // dots. FID 0, the square, keeps the check passing.
  layer->SetSelection({0, 1, 3});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.MessageTexts(),
            std::vector<std::string>{"2 features of many_without_geometry have no geometry and take no part in the "
                                     "analysis (UID 10, 12)."});

  // A selection of nothing but a feature without geometry leaves nothing to analyse.
  prompts.Clear();
  layer->SetSelection({6});
  // The layer has no field NO_SUCH, so the feature is named by its FID instead of a key. The
  // notice also turns to the singular for a count of one.
  EXPECT_FALSE(CheckUnitFeatures(*layer, "NO_SUCH", prompts));
  EXPECT_EQ(prompts.MessageTexts(),
            (std::vector<std::string>{"1 feature of many_without_geometry has no geometry and takes no part in the "
                                      "analysis (FID 6).",
                                      "No feature of the Analysis Layer (many_without_geometry) has a shape with an "
                                      "area: there is nothing to analyse."}));

  prompts.Clear();
  layer->SetSelection({0});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  // With the square alone selected, the seven others are neither counted nor mentioned.
  EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{});
}

// A coordinate out of range stops the check, unlike a missing geometry, which is just reported
// while other units remain.
TEST(UnitFeatureCheck, RefusesTheUnitOutOfRangeOnlyWhenItTakesPart) {
  host::FeatureLayerPtr layer = Layer("far_vertex.shp");  // UID 2 (FID 1) reaches x = 1e300
  ui::ScriptedPrompts prompts;
  EXPECT_FALSE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{{"The unit UID 2 of the Analysis Layer (far_vertex) has a coordinate beyond "
                                            "the range of any coordinate system (x = 1E+300).\rCorrect its geometry, "
                                            "then run the analysis again.",
                                            16, "Coordinates"}}));
  prompts.Clear();
  // FID 0 leaves the far unit, FID 1, out of the selection, so the same layer now passes without a
  // message.
  layer->SetSelection({0});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{});
  // A layer read whole takes no notice of the selection.
  EXPECT_FALSE(CheckLayerCoordinates(*layer, prompts));
  // CheckLayerCoordinates is given no key field, so its message names the feature by id and not by
  // UID. The list was empty before the call, so this is all it holds.
  EXPECT_EQ(prompts.MessageTexts(),
            std::vector<std::string>{"The feature with id 1 of the layer far_vertex has a coordinate beyond the range "
                                     "of any coordinate system (x = 1E+300).\rCorrect its geometry, then run the "
                                     "analysis again."});
}

// Features without area and without key, counted and named as the
// notices name them, the first five of each.
TEST(UnitFeatureCheck, NamesTheFeaturesWithoutAreaAndThoseWithoutKey) {
  // Declared before the layer and so destroyed after it: the folder outlives the layer that reads
  // from it.
  test::TempDir dir;
  const std::string square = test::RectangleWkt(0, 0, 10, 10);
  // Three points on the line y = 0 make a polygon that has a geometry but an area of zero.
  const std::string onALine = test::PolygonWkt({{0, 0}, {5, 0}, {10, 0}});
  // A GeoPackage numbers its features from 1: A is FID 1, B is 2, the empty key 3, the NULL key 4,
  // and C0 to C5 follow as 5 to 10.
  std::vector<test::PolygonFeature> features = {{square, "A"}, {onALine, "B"}, {square, ""}, {square, std::nullopt}};
  for (int i = 0; i < 6; ++i) features.push_back({onALine, "C" + std::to_string(i)});
  test::WritePolygons(dir / "units.gpkg", 32618, "NAME", test::AttributeType::Text, features);
  host::FeatureLayerPtr layer =
      std::make_shared<host::gdal::GdalFeatureLayer>(host::gdal::OpenFeatureClass((dir / "units.gpkg").string()));
  ui::ScriptedPrompts prompts;
  UnitFeatureFindings findings;
  EXPECT_TRUE(CheckUnitFeatures(*layer, "NAME", prompts, 1, &findings));
  // B and the six C features make 7 without area. The two squares without a key are counted apart,
  // and are named by FID because they have no NAME to show.
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{
                {"7 features of units have no area and take no part in the analysis (NAME B, C0, C1, C2, C3, ...).",
                 64, "No Area"},
                {"2 features of units have an empty or NULL NAME: they belong to no unit and get no figures (FID 3, "
                 "4).",
                 64, "No Key"}}));
  EXPECT_EQ(findings.withoutGeometry, 0);
  EXPECT_EQ(findings.withoutArea, 7);
  EXPECT_EQ(findings.withoutKey, 2);
  // The findings hold the same five names as the notice, each with its field name in front, while
  // the count above stays at the full 7.
  EXPECT_EQ(findings.namedWithoutArea,
            (std::vector<std::string>{"NAME B", "NAME C0", "NAME C1", "NAME C2", "NAME C3"}));
  EXPECT_EQ(findings.namedWithoutKey, (std::vector<std::string>{"FID 3", "FID 4"}));

  // Nothing left to measure: said so, and the run stops.
  prompts.Clear();
  // FID 2 has a key but no area, FID 3 and 4 have an area but no key: no feature has both, so
  // nothing can be measured.
  layer->SetSelection({2, 3, 4});
  EXPECT_FALSE(CheckUnitFeatures(*layer, "NAME", prompts));
  // Just the last message is compared, the one that says why the run stops.
  EXPECT_EQ(prompts.MessageTexts().back(),
            "No feature of the Analysis Layer (units) has a shape with an area and a NAME: there is nothing to "
            "analyse.");
}

TEST(UnitFeatureCheck, EmptyLayerIsToldItHasNoFeatures) {
  test::TempDir dir;
  // An empty feature list writes a layer with its field but no rows. This is told apart from a
  // layer whose features all drop out, which has a message of its own.
  test::WritePolygons(dir / "nothing.shp", 32618, "UID", test::AttributeType::Integer, {});
  host::FeatureLayerPtr layer =
      std::make_shared<host::gdal::GdalFeatureLayer>(host::gdal::OpenFeatureClass((dir / "nothing.shp").string()));
  ui::ScriptedPrompts prompts;
  EXPECT_FALSE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{
                {"The Analysis Layer (nothing) has no features: there is nothing to analyse.", 48, "No Features"}}));
}

}  // namespace
}  // namespace quaro::engine
