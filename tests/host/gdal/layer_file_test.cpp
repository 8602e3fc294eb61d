// Layer files and the style file beside a shapefile, parsed back with
// GDAL's own JSON and XML readers.

#include <gtest/gtest.h>

#include <filesystem>

#include <cpl_json.h>
#include <cpl_minixml.h>

#include "host/gdal/gdal_host.h"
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

TEST_F(LayerFileTest, StyleFileBesideTheShapefileHasTheSameClasses) {
  layer->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*layer, (dir / "result.lyr").string(), "");
  ASSERT_TRUE(fs::exists(dir / "result.qml"));
  XmlTree tree(test::ReadFile(dir / "result.qml"));
  ASSERT_NE(tree.root, nullptr);
  CPLXMLNode* renderer = CPLGetXMLNode(tree.root, "=qgis.renderer-v2");
  ASSERT_NE(renderer, nullptr);
  EXPECT_STREQ(CPLGetXMLValue(renderer, "type", ""), "graduatedSymbol");
  EXPECT_STREQ(CPLGetXMLValue(renderer, "attr", ""), "pctIS");
  std::vector<std::string> ranges;
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "ranges")->psChild; node; node = node->psNext)
    if (node->eType == CXT_Element)
      ranges.push_back(std::string(CPLGetXMLValue(node, "lower", "")) + ".." + CPLGetXMLValue(node, "upper", "") + " " +
                       CPLGetXMLValue(node, "label", ""));
  EXPECT_EQ(ranges, (std::vector<std::string>{"0..9.99 < 10%", "9.99..25 10% - 25%", "25..100 > 25%"}));
  std::vector<std::string> colors;
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "symbols")->psChild; node; node = node->psNext) {
    if (node->eType != CXT_Element) continue;
    for (CPLXMLNode* prop = CPLGetXMLNode(node, "layer")->psChild; prop; prop = prop->psNext)
      if (prop->eType == CXT_Element && std::string(CPLGetXMLValue(prop, "k", "")) == "color")
        colors.push_back(CPLGetXMLValue(prop, "v", ""));
  }
  EXPECT_EQ(colors, (std::vector<std::string>{"170,255,0,255", "255,255,190,255", "255,0,0,255"}));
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
