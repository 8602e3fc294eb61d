// Layer files and the style file beside a shapefile, parsed back with
// GDAL's own JSON and XML readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include <cpl_json.h>
#include <cpl_minixml.h>
#include <cpl_string.h>

#include "host/gdal/gdal_host.h"
#include "host/gdal/layer_file.h"
#include "host/gdal/layer_file_reader.h"
#include "host/gdal/style_sld.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;

// Each class runs from the bound before it, exclusive, up to its own bound, inclusive; the first
// starts at 0. So 9.99 is in "< 10%" and 10 is in "10% - 25%".
ClassBreaksRenderer Legend() {
  ClassBreaksRenderer renderer;
  renderer.field = "pctIS";
  renderer.breaks = {{9.99, "< 10%", {{170, 255, 0}}}, {25, "10% - 25%", {{255, 255, 190}}}, {100, "> 25%", {{255, 0, 0}}}};
  return renderer;
}

// Owns a parsed tree and frees it at the end of the scope. It can't be copied, because two owners
// would free the same nodes. Nodes and texts found in the tree are valid only while it lives, so
// the readers below copy what they return into strings.
struct XmlTree {
  explicit XmlTree(const std::string& text) : root(CPLParseXMLString(text.c_str())) {}
  ~XmlTree() { CPLDestroyXMLNode(root); }
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;
  // The first top-level node, which can be an XML declaration with the document element as its
  // sibling. It is null when the text could not be parsed.
  CPLXMLNode* root;
};

// The fixture holds a layer on a shapefile with one polygon. The layer's name has quotes in it and
// differs from the data's name, "result", so a test can tell which of the two a written name came
// from.
class LayerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteOgrLayer(dir / "result.shp", "ESRI Shapefile", "result", wkbPolygon, 0, {{"pctIS", OFTReal, 10, 2}},
                        {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {12.0}}});
    layer = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "result.shp").string()), "Impervious \"A\"");
  }
  test::TempDir dir;
  FeatureLayerPtr layer;
  // SaveLayerFile is the only call these tests make on it, and it works with the null given here.
  GeosGeoprocessor geoprocessor{nullptr};
};

TEST_F(LayerFileTest, JsonHoldsDataSourceAndRenderer) {
  layer->SetRenderer(Legend());
  fs::path path = dir / "Impervious.lyr";
  // The empty last argument means that the layer's data is named where it is now. Another path
  // there names the place the data will have, as in the test of the moved folder.
  geoprocessor.SaveLayerFile(*layer, path.string(), "");
  CPLJSONDocument document;
  ASSERT_TRUE(document.LoadMemory(test::ReadFile(path)));
  CPLJSONObject root = document.GetRoot();
  EXPECT_EQ(root.GetString("name"), "Impervious \"A\"");
  // Relative to the layer file's folder.
  EXPECT_EQ(root.GetString("dataSource"), "result.shp");
  // A slash in the name steps into the nested object.
  EXPECT_EQ(root.GetString("renderer/field"), "pctIS");
  // Legend() sets no minimum, so 0 is the start the first class gets without one.
  EXPECT_EQ(root.GetDouble("renderer/minimum"), 0.0);
  CPLJSONArray breaks = root.GetArray("renderer/breaks");
  ASSERT_EQ(breaks.Size(), 3);
  EXPECT_DOUBLE_EQ(breaks[0].GetDouble("upperBound"), 9.99);
  EXPECT_EQ(breaks[1].GetString("label"), "10% - 25%");
  CPLJSONArray color = breaks[2].GetArray("color");
  ASSERT_EQ(color.Size(), 3);
  EXPECT_EQ(color[0].ToInteger(), 255);
  EXPECT_EQ(color[1].ToInteger(), 0);
  // Once the file is saved, no temporary file may be left beside it.
  EXPECT_FALSE(fs::exists(dir / "Impervious.lyr.tmp"));
}

// One drawing rule of a QGIS style, its color already looked up from the symbol. Comparison covers
// the three texts, and lists of rules also compare by order.
struct StyleRule {
  std::string filter;
  std::string label;
  std::string color;
  bool operator==(const StyleRule&) const = default;
};

// Works in two passes, since a rule names its symbol and only the symbol holds the color: the
// first collects colors by symbol name, the second joins them to the rules in file order. A style
// with another kind of renderer gives an empty list, which fails a comparison with expected rules.
std::vector<StyleRule> RulesOf(const std::filesystem::path& qml) {
  XmlTree tree(test::ReadFile(qml));
  std::vector<StyleRule> rules;
  // The leading "=" makes the search include the root node and its siblings, so the element is
  // found even after an XML declaration or a document type.
  CPLXMLNode* renderer = CPLGetXMLNode(tree.root, "=qgis.renderer-v2");
  if (renderer == nullptr || std::string(CPLGetXMLValue(renderer, "type", "")) != "RuleRenderer") return rules;
  std::map<std::string, std::string> colors;  // by symbol name
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "symbols")->psChild; node; node = node->psNext) {
    // This parser keeps attributes as child nodes too, so they have to be skipped before looking
    // for a symbol's layer.
    if (node->eType != CXT_Element) continue;
    // The color is the property whose "k" is "color". Its "v" holds red, green, blue and opacity,
    // such as 170,255,0,255.
    for (CPLXMLNode* prop = CPLGetXMLNode(node, "layer")->psChild; prop; prop = prop->psNext)
      if (prop->eType == CXT_Element && std::string(CPLGetXMLValue(prop, "k", "")) == "color")
        colors[CPLGetXMLValue(node, "name", "")] = CPLGetXMLValue(prop, "v", "");
  }
  // A rule whose symbol was not found above gets an empty color, which then shows up as a
  // difference in the comparison.
  for (CPLXMLNode* node = CPLGetXMLNode(renderer, "rules")->psChild; node; node = node->psNext)
    if (node->eType == CXT_Element && std::string(node->pszValue) == "rule")
      rules.push_back({CPLGetXMLValue(node, "filter", ""), CPLGetXMLValue(node, "label", ""),
                       colors[CPLGetXMLValue(node, "symbol", "")]});
  return rules;
}

TEST_F(LayerFileTest, StyleFileDrawsTheClassesAndTheUnitsWithoutAClassAsNoData) {
  layer->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*layer, (dir / "result.lyr").string(), "");
  // The style is named after the data file, the name under which QGIS looks for a shapefile's
  // default style.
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
  // The "No data" rule belongs to the style alone. Read back as a fourth class it would make this
  // comparison fail.
  ASSERT_TRUE(stored.renderer.has_value());
  EXPECT_EQ(*stored.renderer, Legend());
}

TEST_F(LayerFileTest, EachValueMeetsOneClassRuleAndANullValueNone) {
  // The rules' filters as OGR's own SQL reads them: 9.99, 10, 25 and 25.01
  // on either side of the bounds, a null for a unit outside the grid.
  const std::vector<std::pair<const char*, test::OgrValue>> units = {
      {"low 0", 0.0},       {"low 9.99", 9.99},  {"mid 10", 10.0}, {"mid 25", 25.0},
      {"high 25.01", 25.01}, {"high 100", 100.0}, {"null", std::monostate{}}};
  // The units share one polygon because only their attributes are tested.
  std::vector<test::OgrFeatureSpec> features;
  for (const auto& [name, value] : units)
    features.push_back({"POLYGON((0 0,1 0,1 1,0 1,0 0))", {std::string(name), value}});
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0,
                      {{"NAME", OFTString, 12, 0}, {"pctIS", OFTReal, 10, 2}}, features);
  // Takes the place of the fixture's layer, so the style is written for the new shapefile as
  // "units.qml".
  layer = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "units.shp").string()), "units");
  layer->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*layer, (dir / "units.lyr").string(), "");

  // Closes the dataset on every way out, including a failed ASSERT. The layer handle taken from it
  // below belongs to the dataset and is valid only while it is open.
  const std::unique_ptr<void, decltype(&GDALClose)> dataset(
      GDALOpenEx((dir / "units.shp").string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr), &GDALClose);
  ASSERT_NE(dataset, nullptr);
  OGRLayerH unitsLayer = GDALDatasetGetLayer(dataset.get(), 0);
  // One line per rule, listing the units it matched. 9.99 passes "<= 9.99" and fails "> 9.99", so
  // it is listed once. A comparison with null is not true, so the null unit appears on no line and
  // is left for the ELSE rule.
  std::vector<std::string> matched;
  for (const StyleRule& rule : RulesOf(dir / "units.qml")) {
    // ELSE is a word of QGIS's rules and not an SQL condition, so OGR could not read it as a
    // filter.
    if (rule.filter == "ELSE") continue;
    ASSERT_EQ(OGR_L_SetAttributeFilter(unitsLayer, rule.filter.c_str()), OGRERR_NONE) << rule.filter;
    std::string names = rule.label + ":";
    // The rule before read the layer to its end, so reading has to start again from the first
    // feature.
    OGR_L_ResetReading(unitsLayer);
    // Each feature returned belongs to the caller. It is destroyed in the loop's step, after its
    // name has been copied.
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
  // The layer file says openly that there is no renderer, with a JSON null under the key.
  EXPECT_EQ(document.GetRoot().GetObj("renderer").GetType(), CPLJSONObject::Type::Null);
  // A style would have been named after the data, "result", and not after the layer file, "plain".
  EXPECT_FALSE(fs::exists(dir / "result.qml"));
}

// A result folder moved (or unpacked elsewhere) whole: its layer files
// still find their data, a shapefile and a GeoPackage's layer alike, and a
// layer file written before its data was moved names where it is going.
TEST_F(LayerFileTest, LayerFileFindsItsDataAfterTheFolderIsMoved) {
  // The layer files are saved in three places: beside the data, in a folder below it, and in a
  // staging folder outside. The first two must hold paths that stay true when the whole folder
  // moves.
  const fs::path before = dir / "results";
  fs::create_directories(before / "maps");
  test::WriteOgrLayer(before / "result.shp", "ESRI Shapefile", "result", wkbPolygon, 0, {{"pctIS", OFTReal, 10, 2}},
                      {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {12.0}}, {"POLYGON((1 0,2 0,2 1,1 1,1 0))", {30.0}}});
  test::WriteOgrLayer(before / "all.gpkg", "GPKG", "sheds_is", wkbPolygon, 0, {{"pctIS", OFTReal, 0, 0}},
                      {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {5.0}}});
  auto shapefile = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((before / "result.shp").string()), "result");
  auto packaged =
      std::make_shared<GdalFeatureLayer>(OpenFeatureClass((before / "all.gpkg").string(), "sheds_is"), "sheds_is");
  shapefile->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*shapefile, (before / "result.lyr").string(), "");
  geoprocessor.SaveLayerFile(*shapefile, (before / "maps" / "below.lyr").string(), "");
  geoprocessor.SaveLayerFile(*packaged, (before / "sheds_is.lyr").string(), "");
  // Written in a staging folder, for data that will be in "results".
  fs::create_directories(dir / "staged");
  // The path given is the data's place as it will be seen once the layer file stands in "results".
  // The source expected below is therefore plain "result.shp", although the file is written in
  // "staged".
  geoprocessor.SaveLayerFile(*shapefile, (dir / "staged" / "staged.lyr").string(), (before / "result.shp").string());
  fs::rename(dir / "staged" / "staged.lyr", before / "staged.lyr");
  // Both layers are let go before the folder holding their data is renamed.
  shapefile.reset();
  packaged.reset();

  const fs::path after = dir / "moved" / "elsewhere";
  // Renaming needs the parent folder of the new place to exist, but the new place itself must not
  // be there with files in it.
  fs::create_directories(after.parent_path());
  fs::rename(before, after);
  struct Case {
    fs::path file;
    std::string source;
    std::int64_t features;
  };
  // Example: from "maps", "../result.shp" climbs one folder and reaches the shapefile beside it.
  // The old folder is gone by now, so a stored absolute path would not open. The counts, 2 and 1,
  // tell the shapefile from the GeoPackage's layer.
  for (const Case& c : {Case{after / "result.lyr", "result.shp", 2}, Case{after / "maps" / "below.lyr", "../result.shp", 2},
                        Case{after / "sheds_is.lyr", "all.gpkg", 1}, Case{after / "staged.lyr", "result.shp", 2}}) {
    SCOPED_TRACE(c.file.string());
    CPLJSONDocument document;
    ASSERT_TRUE(document.LoadMemory(test::ReadFile(c.file)));
    EXPECT_EQ(document.GetRoot().GetString("dataSource"), c.source);
    FeatureLayerPtr opened = OpenLayerFile(c.file.string());
    ASSERT_NE(opened->FeatureClass(), nullptr);
    EXPECT_EQ(opened->FeatureClass()->RowCount(), c.features);
  }
}

// A data file whose name is not UTF-8 (a Latin-1 folder of older data):
// the layer file stays UTF-8 JSON, names the file by a file: URI of its
// absolute path, and opens it again. A folder of that kind holding a file
// of a UTF-8 name is still named relatively, and moves with its data.
TEST_F(LayerFileTest, DataWhoseNameIsNotUtf8IsNamedByAFileUri) {
  // Any other character in the temporary folder's path could be written with a percent sign in the
  // URI, and the comparison would then fail for a reason that has nothing to do with the test.
  ASSERT_EQ(dir.path().string().find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-._"),
            std::string::npos)
      << "the expected URI below takes the folder as it is";
  // The byte E9 is a letter in Latin-1. In UTF-8 it starts a sequence of three bytes, and the "s"
  // after it can't continue one, so the name is not valid UTF-8. The escape ends at the "s"
  // because that is no hexadecimal digit.
  const fs::path latin1 = dir / "r\xe9sultats";
  fs::create_directories(latin1);
  for (const char* name : {"caf\xe9.shp", "result.shp"}) {
    test::WriteOgrLayer(latin1 / name, "ESRI Shapefile", "units", wkbPolygon, 0, {{"pctIS", OFTReal, 10, 2}},
                        {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {12.0}}});
  }
  struct Case {
    std::string data;
    std::string source;
  };
  // Each odd byte becomes a percent sign and its two digits, so E9 is written %E9 in both the
  // folder and the file name. The second case needs no URI: its relative path leaves the folder's
  // name out.
  for (const Case& c : {Case{"caf\xe9.shp", "file://" + dir.path().string() + "/r%E9sultats/caf%E9.shp"},
                        Case{"result.shp", "result.shp"}}) {
    SCOPED_TRACE(c.data);
    // The layer's name holds the same byte, so the check of the JSON below covers the name as well
    // as the path.
    auto units = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((latin1 / c.data).string()), "caf\xe9");
    units->SetRenderer(Legend());
    const fs::path layerFile = latin1 / "units.lyr";
    geoprocessor.SaveLayerFile(*units, layerFile.string(), "");
    const std::string json = test::ReadFile(layerFile);
    EXPECT_TRUE(CPLIsUTF8(json.c_str(), static_cast<int>(json.size())));
    CPLJSONDocument document;
    ASSERT_TRUE(document.LoadMemory(json));
    EXPECT_EQ(document.GetRoot().GetString("dataSource"), c.source);
    const LayerFileContent content = ReadLayerFile(layerFile.string());
    // Reading turns the URI back into the bytes the file has on disk, so %E9 is the single byte E9
    // again.
    EXPECT_EQ(content.source.path, (latin1 / c.data).string());
    FeatureLayerPtr opened = OpenLayerFile(layerFile.string());
    ASSERT_NE(opened->FeatureClass(), nullptr);
    EXPECT_EQ(opened->FeatureClass()->RowCount(), 1);
  }
}

// The part of a "layer_styles" row that the test compares. A 1 in isDefault marks the style
// applied when the layer is opened.
struct StyleRow {
  std::string table, geometryColumn, name, qml, sld;
  int isDefault;
};

// Each rule of an SLD as "title: filter operations and bounds -> fill".
std::vector<std::string> SldRules(const std::string& sld) {
  // A text that does not parse, or that has no style at the expected place, gives no rules.
  XmlTree tree(sld);
  std::vector<std::string> rules;
  CPLXMLNode* document = tree.root;
  // The document element may come after an XML declaration, so the top-level nodes are walked
  // until it is found.
  while (document && (document->eType != CXT_Element || std::string(document->pszValue) != "StyledLayerDescriptor"))
    document = document->psNext;
  // The parser does not resolve namespaces, so the prefixes "se:" and "ogc:" are part of the names
  // and must match the writer's.
  CPLXMLNode* style = document ? CPLGetXMLNode(document, "NamedLayer.UserStyle.se:FeatureTypeStyle") : nullptr;
  for (CPLXMLNode* rule = style ? style->psChild : nullptr; rule; rule = rule->psNext) {
    if (rule->eType != CXT_Element || std::string(rule->pszValue) != "se:Rule") continue;
    std::string text = std::string(CPLGetXMLValue(rule, "se:Description.se:Title", "")) + ":";
    // The rule for units without a class has no bounds, so its line reads "No data: else ->
    // #c8c8c8".
    if (CPLGetXMLNode(rule, "se:ElseFilter")) text += " else";
    // The bounds are the children of "And" and are listed in file order. A rule without that
    // element adds none.
    for (CPLXMLNode* bound = CPLGetXMLNode(rule, "ogc:Filter.ogc:And") ? CPLGetXMLNode(rule, "ogc:Filter.ogc:And")->psChild
                                                                         : nullptr;
         bound; bound = bound->psNext) {
      if (bound->eType != CXT_Element) continue;
      text += std::string(" ") + bound->pszValue + " " + CPLGetXMLValue(bound, "ogc:PropertyName", "") + " " +
              CPLGetXMLValue(bound, "ogc:Literal", "");
    }
    // Starts at the first parameter of the fill and goes on through its siblings. The empty path
    // asks for the node's own text, which is the color.
    for (CPLXMLNode* parameter = CPLGetXMLNode(rule, "se:PolygonSymbolizer.se:Fill.se:SvgParameter"); parameter;
         parameter = parameter->psNext)
      if (parameter->eType == CXT_Element) text += std::string(" -> ") + CPLGetXMLValue(parameter, "", "");
    rules.push_back(text);
  }
  return rules;
}

// The rows of "layer_styles" as OGR reads them, in their order.
std::vector<StyleRow> StyleRows(const fs::path& geoPackage) {
  const std::unique_ptr<void, decltype(&GDALClose)> dataset(
      GDALOpenEx(geoPackage.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr), &GDALClose);
  std::vector<StyleRow> rows;
  // A file that does not open, or that has no style table, gives an empty list.
  OGRLayerH styles = dataset ? GDALDatasetGetLayerByName(dataset.get(), "layer_styles") : nullptr;
  if (!styles) return rows;
  for (OGRFeatureH row; (row = OGR_L_GetNextFeature(styles)) != nullptr; OGR_F_Destroy(row)) {
    // A missing column comes back as a text that names it, so a failed comparison says which one.
    // The value is copied into a string because OGR's own text goes with the feature.
    auto text = [row](const char* name) {
      const int index = OGR_F_GetFieldIndex(row, name);
      return index < 0 ? std::string("(no field ") + name + ")" : std::string(OGR_F_GetFieldAsString(row, index));
    };
    rows.push_back({text("f_table_name"), text("f_geometry_column"), text("styleName"), text("styleQML"),
                    text("styleSLD"), OGR_F_GetFieldAsInteger(row, OGR_F_GetFieldIndex(row, "useAsDefault"))});
  }
  return rows;
}

// The columns of "layer_styles" as SQLite declares them.
std::vector<std::string> StyleColumns(const fs::path& geoPackage) {
  const std::unique_ptr<void, decltype(&GDALClose)> dataset(
      GDALOpenEx(geoPackage.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr), &GDALClose);
  std::vector<std::string> columns;
  if (!dataset) return columns;
  OGRLayerH result = GDALDatasetExecuteSQL(dataset.get(), "PRAGMA table_info(layer_styles)", nullptr, "SQLITE");
  if (!result) return columns;
  for (OGRFeatureH row; (row = OGR_L_GetNextFeature(result)) != nullptr; OGR_F_Destroy(row))
    columns.push_back(OGR_F_GetFieldAsString(row, OGR_F_GetFieldIndex(row, "name")));
  // The result layer belongs to the dataset and has to be released while that is still open, so
  // this comes before the return that closes it.
  GDALDatasetReleaseResultSet(dataset.get(), result);
  return columns;
}

// A GeoPackage's layer keeps its style inside, as QGIS reads it, and the
// same style as "<layer name>.qml" beside the layer file; saving again
// replaces the style of that name rather than adding a second.
TEST_F(LayerFileTest, GeoPackageLayerKeepsItsStyleInsideAsQgisDoes) {
  const fs::path geoPackage = dir / "all.gpkg";
  test::WriteOgrLayer(geoPackage, "GPKG", "sheds_is", wkbPolygon, 0, {{"pctIS", OFTReal, 0, 0}},
                      {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {5.0}}});
  // The layer is called "Sheds IS" and its table "sheds_is", so the checks below can tell which of
  // the two names each column and file takes.
  auto packaged =
      std::make_shared<GdalFeatureLayer>(OpenFeatureClass(geoPackage.string(), "sheds_is"), "Sheds IS");
  packaged->SetRenderer(Legend());
  geoprocessor.SaveLayerFile(*packaged, (dir / "Sheds IS.lyr").string(), "");
  // The second save is the point: the row count below must still be 1.
  geoprocessor.SaveLayerFile(*packaged, (dir / "Sheds IS.lyr").string(), "");

  EXPECT_EQ(StyleColumns(geoPackage),
            (std::vector<std::string>{"id", "f_table_catalog", "f_table_schema", "f_table_name", "f_geometry_column",
                                      "styleName", "styleQML", "styleSLD", "useAsDefault", "description", "owner",
                                      "ui", "update_time"}));
  const std::vector<StyleRow> rows = StyleRows(geoPackage);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].table, "sheds_is");
  EXPECT_EQ(rows[0].geometryColumn, "geom");
  EXPECT_EQ(rows[0].name, "Sheds IS");
  EXPECT_EQ(rows[0].isDefault, 1);
  ASSERT_TRUE(fs::exists(dir / "Sheds IS.qml"));
  // Both places hold the same text, byte for byte.
  EXPECT_EQ(rows[0].qml, test::ReadFile(dir / "Sheds IS.qml"));
  // Three classes and the rule for units without one.
  EXPECT_EQ(RulesOf(dir / "Sheds IS.qml").size(), 4u);
  // The same classes for readers of SLD.
  EXPECT_EQ(SldRules(rows[0].sld),
            (std::vector<std::string>{
                "< 10%: ogc:PropertyIsGreaterThanOrEqualTo pctIS 0 ogc:PropertyIsLessThanOrEqualTo pctIS 9.99 -> #aaff00",
                "10% - 25%: ogc:PropertyIsGreaterThan pctIS 9.99 ogc:PropertyIsLessThanOrEqualTo pctIS 25 -> #ffffbe",
                "> 25%: ogc:PropertyIsGreaterThan pctIS 25 ogc:PropertyIsLessThanOrEqualTo pctIS 100 -> #ff0000",
                "No data: else -> #c8c8c8"}));
  // A GeoPackage can hold several layers, so a style named after the file would not say which one
  // it is for.
  EXPECT_FALSE(fs::exists(dir / "all.qml"));
}

// Labels and a field name with the characters XML and QGIS's expressions
// quote come back from both style files as they were.
TEST_F(LayerFileTest, StyleTextsWithMarkupCharactersReadBackAsTheyWere) {
  ClassBreaksRenderer renderer = Legend();
  // In a QGIS expression a field name stands in double quotes, and a quote inside it is doubled:
  // pct"IS becomes "pct""IS". SLD holds the name as element text, so there it stays as it is.
  renderer.field = "pct\"IS";
  renderer.breaks[0].label = "< 10% & \"low\" 'a'";
  const std::string qml = QgisStyleXml(renderer);
  XmlTree tree(qml);
  CPLXMLNode* rule = CPLGetXMLNode(tree.root, "=qgis.renderer-v2.rules.rule");
  ASSERT_NE(rule, nullptr) << qml;
  EXPECT_STREQ(CPLGetXMLValue(rule, "label", ""), "< 10% & \"low\" 'a'");
  EXPECT_STREQ(CPLGetXMLValue(rule, "filter", ""), "\"pct\"\"IS\" >= 0 AND \"pct\"\"IS\" <= 9.99");
  // The style's name has markup characters as well. Left as it is, its "<" would spoil the XML,
  // and the four rules would not be read.
  const std::vector<std::string> sld = SldRules(StyleSld("it's <me>", renderer));
  ASSERT_EQ(sld.size(), 4u);
  EXPECT_EQ(sld[0],
            "< 10% & \"low\" 'a': ogc:PropertyIsGreaterThanOrEqualTo pct\"IS 0 ogc:PropertyIsLessThanOrEqualTo pct\"IS "
            "9.99 -> #aaff00");
}

}  // namespace
}  // namespace quaro::host::gdal
