// The check of the analysis units in this process, on the GDAL host: which
// features it walks (the selection when there is one), how it names the
// units, and what it does with the first unit out of range.

#include <gtest/gtest.h>

#include "engine/unit_feature_check.h"
#include "host/gdal/gdal_host.h"
#include "run_fixture.h"
#include "ui/scripted_prompts.h"

namespace quaro::engine {
namespace {

using test::Geo;

host::FeatureLayerPtr Layer(const std::string& file) {
  return std::make_shared<host::gdal::GdalFeatureLayer>(host::gdal::OpenFeatureClass(Geo(file)));
}

TEST(UnitFeatureCheck, NamesTheFirstFiveUnitsWithoutGeometryOfWhatIsSelected) {
  // One square (UID 1, FID 0), then UID 10 to 16 without geometry (FID 1 to 7).
  host::FeatureLayerPtr layer = Layer("many_without_geometry.shp");
  ui::ScriptedPrompts prompts;
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(
      prompts.Messages(),
      (std::vector<ui::ShownMessage>{{"7 features of many_without_geometry have no geometry and take no part in the "
                                      "analysis (UID 10, 11, 12, 13, 14, ...).",
                                      64, "No Geometry"}}));

  prompts.Clear();
  layer->SetSelection({0, 1, 3});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.MessageTexts(),
            std::vector<std::string>{"2 features of many_without_geometry have no geometry and take no part in the "
                                     "analysis (UID 10, 12)."});

  prompts.Clear();
  layer->SetSelection({6});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "NO_SUCH", prompts));
  EXPECT_EQ(prompts.MessageTexts(),
            std::vector<std::string>{"1 feature of many_without_geometry has no geometry and takes no part in the "
                                     "analysis (FID 6)."});

  prompts.Clear();
  layer->SetSelection({0});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{});
}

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
  layer->SetSelection({0});
  EXPECT_TRUE(CheckUnitFeatures(*layer, "UID", prompts));
  EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{});
  // A layer read whole takes no notice of the selection.
  EXPECT_FALSE(CheckLayerCoordinates(*layer, prompts));
  EXPECT_EQ(prompts.MessageTexts(),
            std::vector<std::string>{"The feature with id 1 of the layer far_vertex has a coordinate beyond the range "
                                     "of any coordinate system (x = 1E+300).\rCorrect its geometry, then run the "
                                     "analysis again."});
}

}  // namespace
}  // namespace quaro::engine
