// Layer files and the style file beside a shapefile, parsed back with
// GDAL's own JSON and XML readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include <cpl_json.h>
#include <cpl_minixml.h>

#include "host/gdal/gdal_host.h"
#include "host/gdal/layer_file_reader.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;

ClassBreaksRenderer Legend() {
  ClassBreaksRenderer renderer;
  renderer.field = "pctIS";
  renderer.breaks = {{9.99, "< 10%", {{170, 255, 0}}}, {25, "10% - 25%", {{255, 255, 190}}}, {100, "> 25%", {{255, 0, 0}}}};
  return renderer;
}

struct XmlTree {
  explicit XmlTree(const std::string& text) : root(CPLParseXMLString(text.c_str())) {}
  ~XmlTree() { CPLDestroyXMLNode(root); }
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;
  CPLXMLNode* root;
};

class LayerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteOgrLayer(dir / "result.shp", "ESRI Shapefile", "result", wkbPolygon, 0, {{"pctIS", OFTReal, 10, 2}},
                        {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {12.0}}});
    layer = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "result.shp").string()), "Impervious \"A\"");
  }
  test::TempDir dir;
  FeatureLayerPtr layer;
  GeosGeoprocessor geoprocessor{nullptr};
};

TEST_F(LayerFileTest, JsonHoldsDataSourceAndRenderer) {
  layer->SetRenderer(Legend());
  fs::path path = dir / "Impervious.lyr";
  geoprocessor.SaveLayerFile(*layer, path.string(), "");
  CPLJSONDocument document;
  ASSERT_TRUE(document.LoadMemory(test::ReadFile(path)));
  CPLJSONObject root = document.GetRoot();
  EXPECT_EQ(root.GetString("name"), "Impervious \"A\"");
  EXPECT_EQ(root.GetString("dataSource"), (dir / "result.shp").string());
  EXPECT_EQ(root.GetString("renderer/field"), "pctIS");
  EXPECT_EQ(root.GetDouble("renderer/minimum"), 0.0);
  CPLJSONArray breaks = root.GetArray("renderer/breaks");
  ASSERT_EQ(breaks.Size(), 3);
  EXPECT_DOUBLE_EQ(breaks[0].GetDouble("upperBound"), 9.99);
  EXPECT_EQ(breaks[1].GetString("label"), "10% - 25%");
  CPLJSONArray color = breaks[2].GetArray("color");
  ASSERT_EQ(color.Size(), 3);
  EXPECT_EQ(color[0].ToInteger(), 255);
  EXPECT_EQ(color[1].ToInteger(), 0);
  EXPECT_FALSE(fs::exists(dir / "Impervious.lyr.tmp"));
}

struct StyleRule {
  std::string filter;
  std::string label;
  std::string color;
  bool operator==(const StyleRule&) const = default;
};

std::vector<StyleRule> RulesOf(const std::filesystem::path& qml) {
  XmlTree tree(test::ReadFile(qml));
  std::vector<StyleRule> rules;
  CPLXMLNode* renderer = CPLGetXMLNode(tree.root, "=qgis.renderer-v2");
  if (renderer == nullptr || std::string(CPLGetXMLValue(renderer, "type", "")) != "RuleRenderer") return rules;
  std::map<std::string, std::string> colors;  // by symbol name
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "symbols")->psChild; node; node = node->psNext) {
    if (node->eType != CXT_Element) continue;
    for (CPLXMLNode* prop = CPLGetXMLNode(node, "layer")->psChild; prop; prop = prop->psNext)
      if (prop->eType == CXT_Element && std::string(CPLGetXMLValue(prop, "k", "")) == "color")
        colors[CPLGetXMLValue(node, "name", "")] = CPLGetXMLValue(prop, "v", "");
  }
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "rules")->psChild; node; node = node->psNext)
    if (node->eType == CXT_Element && std::string(node->pszValue) == "rule")
      rules.push_back({CPLGetXMLValue(node, "filter", ""), CPLGetXMLValue(node, "label", ""),
                       colors[CPLGetXMLValue(node, "symbol", "")]});
  return rules;
}

TEST_F(LayerFileTest, StyleFileDrawsTheClassesAndTheUnitsWithoutAClassAsNoData) {
  layer->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*layer, (dir / "result.lyr").string(), "");
  ASSERT_TRUE(fs::exists(dir / "result.qml"));
  // A graduated renderer would leave a null "pctIS" undrawn in QGIS: rules
  // with an ELSE rule draw it in the desktop's neutral grey.
  EXPECT_EQ(RulesOf(dir / "result.qml"),
            (std::vector<StyleRule>{{"\"pctIS\" >= 0 AND \"pctIS\" <= 9.99", "< 10%", "170,255,0,255"},
                                    {"\"pctIS\" > 9.99 AND \"pctIS\" <= 25", "10% - 25%", "255,255,190,255"},
                                    {"\"pctIS\" > 25 AND \"pctIS\" <= 100", "> 25%", "255,0,0,255"},
                                    {"ELSE", "No data", "200,200,200,255"}}));

  // The layer file keeps the three classes, and reads back as written.
  const LayerFileContent stored = ReadLayerFile((dir / "result.lyr").string());
  ASSERT_TRUE(stored.renderer.has_value());
  EXPECT_EQ(*stored.renderer, Legend());
}

TEST_F(LayerFileTest, EachValueMeetsOneClassRuleAndANullValueNone) {
  // The rules' filters as OGR's own SQL reads them: 9.99, 10, 25 and 25.01
  // on either side of the bounds, a null for a unit outside the grid.
  const std::vector<std::pair<const char*, test::OgrValue>> units = {
      {"low 0", 0.0},       {"low 9.99", 9.99},  {"mid 10", 10.0}, {"mid 25", 25.0},
      {"high 25.01", 25.01}, {"high 100", 100.0}, {"null", std::monostate{}}};
  std::vector<test::OgrFeatureSpec> features;
  for (const auto& [name, value] : units)
    features.push_back({"POLYGON((0 0,1 0,1 1,0 1,0 0))", {std::string(name), value}});
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0,
                      {{"NAME", OFTString, 12, 0}, {"pctIS", OFTReal, 10, 2}}, features);
  layer = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "units.shp").string()), "units");
  layer->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*layer, (dir / "units.lyr").string(), "");

  const std::unique_ptr<void, decltype(&GDALClose)> dataset(
      GDALOpenEx((dir / "units.shp").string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr), &GDALClose);
  ASSERT_NE(dataset, nullptr);
  OGRLayerH unitsLayer = GDALDatasetGetLayer(dataset.get(), 0);
  std::vector<std::string> matched;
  for (const StyleRule& rule : RulesOf(dir / "units.qml")) {
    if (rule.filter == "ELSE") continue;
    ASSERT_EQ(OGR_L_SetAttributeFilter(unitsLayer, rule.filter.c_str()), OGRERR_NONE) << rule.filter;
    std::string names = rule.label + ":";
    OGR_L_ResetReading(unitsLayer);
    for (OGRFeatureH feature; (feature = OGR_L_GetNextFeature(unitsLayer)) != nullptr; OGR_F_Destroy(feature))
      names += std::string(" ") + OGR_F_GetFieldAsString(feature, 0);
    matched.push_back(names);
  }
  EXPECT_EQ(matched, (std::vector<std::string>{"< 10%: low 0 low 9.99", "10% - 25%: mid 10 mid 25",
                                               "> 25%: high 25.01 high 100"}));
}

TEST_F(LayerFileTest, LayerWithoutRendererWritesNoStyle) {
  geoprocessor.SaveLayerFile(*layer, (dir / "plain.lyr").string(), "");
  CPLJSONDocument document;
  ASSERT_TRUE(document.LoadMemory(test::ReadFile(dir / "plain.lyr")));
  EXPECT_EQ(document.GetRoot().GetObj("renderer").GetType(), CPLJSONObject::Type::Null);
  EXPECT_FALSE(fs::exists(dir / "result.qml"));
}

}  // namespace
}  // namespace quaro::host::gdal
