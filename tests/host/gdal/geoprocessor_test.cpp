// Dissolve, intersect, repairs of invalid polygons and joins, checked
// against OGR reading the outputs and computing the same unions.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <cpl_conv.h>

#include "host/gdal/gdal_host.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

using test::TempDir;

// The ring starts and ends at (x0, y0), as a closed polygon needs. std::to_string prints six
// decimals, so finer coordinates would be rounded.
std::string Box(double x0, double y0, double x1, double y1) {
  auto n = [](double v) { return std::to_string(v); };
  return "POLYGON((" + n(x0) + " " + n(y0) + "," + n(x1) + " " + n(y0) + "," + n(x1) + " " + n(y1) + "," + n(x0) +
         " " + n(y1) + "," + n(x0) + " " + n(y0) + "))";
}

// Members are built in the order written and destroyed in reverse: the geoprocessor is a reference
// into the application, and the workspace opens the directory, so both must come after what they
// use.
class GeoprocessorTest : public ::testing::Test {
 protected:
  // Opens a shapefile of the test's directory by its bare name. Each call makes a new layer
  // object, so tests that set a selection keep the layer they set it on.
  FeatureLayerPtr Layer(const std::string& name) {
    return std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / (name + ".shp")).string()));
  }
  TempDir dir;
  std::shared_ptr<GdalApplication> app = MakeGdalApplication();
  IGeoprocessor& geoprocessor = app->Geoprocessor();
  std::unique_ptr<IWorkspace> output = app->ShapefileWorkspaceFactory().OpenFromFile(dir.path().string());
};

TEST_F(GeoprocessorTest, DissolveMergesEachKeyInAscendingOrder) {
  // Keys as text and as integers; overlapping and disjoint parts per key, a
  // multipolygon with a hole.
  const std::vector<std::string> b = {Box(0, 0, 2, 2), Box(1, 1, 3, 3), Box(10, 10, 11, 11)};
  // The second part lies inside the first one's hole without touching it: 100 - 36 + 4 = 68 in
  // all.
  const std::vector<std::string> a = {
      "MULTIPOLYGON(((20 0,30 0,30 10,20 10,20 0),(22 2,28 2,28 8,22 8,22 2)))", Box(24, 4, 26, 6)};
  // The keys alternate and begin with "b", so output in the order of first appearance would fail
  // the checks below.
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 26918,
                      {{"KEY", OFTString, 10}, {"NUM", OFTInteger}},
                      {{b[0], {std::string("b"), std::int64_t{20}}},
                       {a[0], {std::string("a"), std::int64_t{3}}},
                       {b[1], {std::string("b"), std::int64_t{20}}},
                       {b[2], {std::string("b"), std::int64_t{20}}},
                       {a[1], {std::string("a"), std::int64_t{3}}}});
  auto units = Layer("units");
  std::vector<double> fractions;
  auto byText = geoprocessor.Dissolve(*units, "KEY", false, *output, "byKey.shp", [&](double f, std::string_view) {
    fractions.push_back(f);
    return true;
  });
  ASSERT_NE(byText, nullptr);
  // Two fields come before the key in the output, which puts the key at index 2. OGR's rows hold
  // attributes only, so there the same field is column 0.
  EXPECT_EQ(byText->Field(2).name, "KEY");
  EXPECT_EQ(byText->FieldCount(), 3);
  auto content = test::ReadOgrLayer(dir / "byKey.shp");
  ASSERT_EQ(content.rows.size(), 2u);
  EXPECT_EQ(content.rows[0][0], "a");
  EXPECT_EQ(content.rows[1][0], "b");
  EXPECT_NEAR(content.areas[0], test::OgrUnionArea(a), 1e-9);
  EXPECT_NEAR(content.areas[1], test::OgrUnionArea(b), 1e-9);
  // The first two boxes of "b" merge into one part and the third stands apart, so the unit needs
  // two parts.
  EXPECT_EQ(content.geometryTypes[1], "MULTIPOLYGON");
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

  // The name is given without its extension here, and the output still becomes byNum.shp.
  geoprocessor.Dissolve(*units, "NUM", false, *output, "byNum", NoProgress());
  auto numeric = test::ReadOgrLayer(dir / "byNum.shp");
  ASSERT_EQ(numeric.rows.size(), 2u);
  EXPECT_EQ(numeric.rows[0][0], "3");  // numeric order, not text order ("20" < "3")
  EXPECT_EQ(numeric.rows[1][0], "20");
}

// The polygons of a layer as OGR prints them, in its order.
std::vector<std::string> OgrWkts(const std::filesystem::path& path) {
  // A file that does not open gives an empty list, which the caller's check of the count then
  // catches.
  std::vector<std::string> wkts;
  GDALDatasetH dataset = GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!dataset) return wkts;
  OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    // Stays null if the export yields nothing, and the entry becomes an empty string, so positions
    // still match the features.
    char* wkt = nullptr;
    OGR_G_ExportToWkt(OGR_F_GetGeometryRef(feature), &wkt);
    wkts.emplace_back(wkt ? wkt : "");
    // The text was allocated by OGR and is freed with CPLFree. The geometry belongs to its feature
    // and goes with it, before the dataset closes.
    CPLFree(wkt);
    OGR_F_Destroy(feature);
  }
  GDALClose(dataset);
  return wkts;
}

// One pass writes the units with the caller's fields; a key of one valid
// polygon keeps that polygon vertex for vertex (a redundant vertex
// included), a key of several is their union. Any number of threads
// writes the same file.
TEST_F(GeoprocessorTest, DissolveWithFieldsWritesEachUnitOnceWithItsFields) {
  // The vertex (1 2) lies on a straight edge, so a union would be free to drop it. The ring runs
  // clockwise, as a shapefile stores outer rings, and the text is spaced as OGR prints it, because
  // the result is compared as a string.
  const std::string lone = "POLYGON ((0 0,0 2,1 2,2 2,2 0,0 0))";
  // Key 9 comes first and last, around key 4: its two parts must be gathered from apart and
  // written after a key that was read later.
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"UNIT", OFTInteger}},
                      {{Box(10, 0, 11, 1), {std::int64_t{9}}},
                       {lone, {std::int64_t{4}}},
                       {Box(11, 0, 12, 1), {std::int64_t{9}}}});
  DissolveFields extra;
  FieldDef share;
  share.name = share.alias = "SHARE";
  share.type = FieldType::Double;
  share.precision = 10;
  share.scale = 2;
  extra.fields = {share};
  // Index 3 is the first of the caller's fields, right after the key at index 2. Key 4 gives 4 / 3
  // = 1.333..., stored as 1.33 under the scale of 2.
  extra.fill = [](const Value& key, Row& row) { row.Set(3, ValueToDouble(key) / 3); };
  std::vector<std::pair<std::string, std::int64_t>> written;
  // Records which object id each key received, so the test sees both the ascending order of the
  // keys and the shapefile's ids counted from 0.
  extra.written = [&](const Value& key, std::int64_t oid) { written.emplace_back(ValueToText(key), oid); };

  auto result = geoprocessor.DissolveWithFields(*Layer("units"), "UNIT", false, *output, "merged", extra, NoProgress());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(written, (std::vector<std::pair<std::string, std::int64_t>>{{"4", 0}, {"9", 1}}));
  auto content = test::ReadOgrLayer(dir / "merged.shp");
  EXPECT_EQ(content.fieldNames, (std::vector<std::string>{"UNIT", "SHARE"}));
  EXPECT_EQ(content.rows, (std::vector<std::vector<std::string>>{{"4", "1.33"}, {"9", "3.00"}}));
  // The two unit boxes of key 9 share the edge at x = 11, so their union has the sum of their
  // areas.
  EXPECT_DOUBLE_EQ(content.areas[1], 2.0);
  const std::vector<std::string> wkts = OgrWkts(dir / "merged.shp");
  ASSERT_EQ(wkts.size(), 2u);
  EXPECT_EQ(wkts[0], lone);

  std::string files[2];
  int n = 0;
  // Both runs read the same input and differ only in the thread count and the output name. The
  // extra callbacks are used again and add to the written list, which has already been checked.
  for (int threads : {1, 4}) {
    auto app = MakeGdalApplication(GdalHostOptions{threads});
    auto out = app->ShapefileWorkspaceFactory().OpenFromFile(dir.path().string());
    const std::string name = "threads" + std::to_string(threads);
    app->Geoprocessor().DissolveWithFields(*Layer("units"), "UNIT", false, *out, name, extra, NoProgress());
    files[n++] = test::ReadFile(dir / (name + ".shp"));
  }
  // Two empty reads would also be equal, so the first must hold something.
  EXPECT_FALSE(files[0].empty());
  EXPECT_EQ(files[0], files[1]);
}

// A large shapefile is read in slices on several threads: each key's parts
// (spread over every slice here) are unioned in the file's order all the
// same, so one thread and four write the same bytes, with a selection too.
TEST_F(GeoprocessorTest, SlicedReadingOfALargeShapefileGivesTheSameOutput) {
  std::vector<test::OgrFeatureSpec> squares;
  // A grid of 100 squares a row and 60 rows. The squares are 1.5 wide at steps of 2, so none touch
  // and the area of a key is its count times 2.25: 858 squares give 1930.5.
  for (int i = 0; i < 6000; ++i) {
    const double x = (i % 100) * 2.0, y = (i / 100) * 2.0;
    squares.push_back({Box(x, y, x + 1.5, y + 1.5), {std::int64_t{i % 7}}});
  }
  test::WriteOgrLayer(dir / "many.shp", "ESRI Shapefile", "many", wkbPolygon, 0, {{"KEY", OFTInteger}}, squares);
  std::vector<std::int64_t> picked;
  // Takes ids 3, 8, 13 up to 5998, which is 1200 features spread over the whole file.
  for (std::int64_t oid = 3; oid < 6000; oid += 5) picked.push_back(oid);

  std::map<std::string, std::string> files;
  for (int threads : {1, 4}) {
    auto app = MakeGdalApplication(GdalHostOptions{threads});
    auto out = app->ShapefileWorkspaceFactory().OpenFromFile(dir.path().string());
    auto layer = Layer("many");
    // The run over everything must come first, because the selection stays on the layer once set.
    for (bool selected : {false, true}) {
      if (selected) layer->SetSelection(picked);
      const std::string name = "many" + std::to_string(threads) + (selected ? "s" : "");
      // Checked for a result before its file is read, as a failed run would leave nothing worth
      // comparing.
      ASSERT_TRUE(app->Geoprocessor().Dissolve(*layer, "KEY", selected, *out, name, NoProgress()));
      files[name] = test::ReadFile(dir / (name + ".shp"));
    }
  }
  auto all = test::ReadOgrLayer(dir / "many1.shp");
  ASSERT_EQ(all.rows.size(), 7u);
  EXPECT_NEAR(all.areas[0], 858 * 2.25, 1e-6);  // key 0 has 858 squares, the others 857
  EXPECT_EQ(files["many1"], files["many4"]);
  EXPECT_EQ(files["many1s"], files["many4s"]);
  // Shows that the selection had an effect; otherwise the two comparisons above could pass with it
  // ignored.
  EXPECT_NE(files["many1"], files["many1s"]);
}

// Object ids of a shapefile count from 0, so ids 1 and 2 leave out the first box. Key "x" then
// covers 2 rather than 3.
TEST_F(GeoprocessorTest, DissolveOfASelectionUsesOnlySelectedFeatures) {
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"KEY", OFTString, 10}},
                      {{Box(0, 0, 1, 1), {std::string("x")}}, {Box(1, 0, 3, 1), {std::string("x")}},
                       {Box(5, 5, 6, 6), {std::string("y")}}});
  auto units = Layer("units");
  units->SetSelection({1, 2});
  geoprocessor.Dissolve(*units, "KEY", true, *output, "picked", NoProgress());
  auto content = test::ReadOgrLayer(dir / "picked.shp");
  ASSERT_EQ(content.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(content.areas[0], 2.0);
  EXPECT_DOUBLE_EQ(content.areas[1], 1.0);
}

// Covers a failure before any work, from an unknown key field, and one partway, from a progress
// callback that returns false. Neither may leave a dataset behind.
TEST_F(GeoprocessorTest, DissolveFailuresChangeNothing) {
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"KEY", OFTString, 10}},
                      {{Box(0, 0, 1, 1), {std::string("x")}}, {Box(2, 0, 3, 1), {std::string("y")}}});
  auto units = Layer("units");
  EXPECT_THROW(geoprocessor.Dissolve(*units, "NOPE", false, *output, "out", NoProgress()), Error);
  try {
    // Lets the work go on while the fraction is under 0.6 and then asks it to stop, which must
    // surface as an error with the number for cancelling.
    geoprocessor.Dissolve(*units, "KEY", false, *output, "out", [](double f, std::string_view) { return f < 0.6; });
    FAIL() << "not cancelled";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kCancelled);
  }
  // Counts the datasets in the directory, so a half-written "out" left by the cancelled run would
  // be seen.
  EXPECT_EQ(output->Datasets().size(), 1u);  // only the input
}

// Two bands crossed with two units give four pieces. The unit u3 lies away from both bands and
// must give none.
TEST_F(GeoprocessorTest, IntersectPiecesCarryBothLayersAttributes) {
  test::WriteOgrLayer(dir / "density.shp", "ESRI Shapefile", "density", wkbPolygon, 0,
                      {{"POPDENS", OFTReal, 12, 3}, {"ZONE", OFTString, 8}},
                      {{Box(0, 0, 10, 5), {12.5, std::string("low")}}, {Box(0, 5, 10, 10), {900.0, std::string("high")}}});
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0,
                      {{"ZONE", OFTString, 8}, {"POPDENSITY", OFTInteger}},
                      {{Box(0, 0, 4, 10), {std::string("u1"), std::int64_t{1}}},
                       {Box(4, 0, 10, 10), {std::string("u2"), std::int64_t{2}}},
                       {Box(20, 20, 21, 21), {std::string("u3"), std::int64_t{3}}}});
  auto density = Layer("density");
  auto units = Layer("units");
  auto pieces = geoprocessor.Intersect(*density, *units, *output, "popIntersect", NoProgress(), nullptr);
  ASSERT_NE(pieces, nullptr);
  auto content = test::ReadOgrLayer(dir / "popIntersect.shp");
  // Both layers have a ZONE: the first layer's keeps its name and the second's becomes ZONE_1.
  // POPDENSITY has exactly the ten characters a shapefile allows and stays whole, distinct from
  // POPDENS.
  EXPECT_EQ(content.fieldNames, (std::vector<std::string>{"POPDENS", "ZONE", "ZONE_1", "POPDENSITY"}));
  std::map<std::string, double> areas;
  // Keyed by band, unit and density, so the check does not depend on the order of the pieces. A
  // wrong pairing of attributes shows up as an unknown key.
  for (std::size_t i = 0; i < content.rows.size(); ++i)
    areas[content.rows[i][1] + "/" + content.rows[i][2] + "/" + content.rows[i][0]] = content.areas[i];
  // The bands are 5 high and the units 4 and 6 wide, hence 20 and 30. Whole coordinates let the
  // areas be compared exactly.
  EXPECT_EQ(areas, (std::map<std::string, double>{{"high/u1/900.000", 20.0},
                                                  {"high/u2/900.000", 30.0},
                                                  {"low/u1/12.500", 20.0},
                                                  {"low/u2/12.500", 30.0}}));

  // No argument asks for the selection here, unlike in Dissolve: Intersect follows the one set on
  // the layer. Id 1 is u2, which crosses both bands.
  units->SetSelection({1});
  geoprocessor.Intersect(*density, *units, *output, "selected", NoProgress(), nullptr);
  auto selected = test::ReadOgrLayer(dir / "selected.shp");
  ASSERT_EQ(selected.rows.size(), 2u);
  EXPECT_EQ(selected.rows[0][2], "u2");
  EXPECT_EQ(selected.rows[1][2], "u2");
}

// Density polygons that overlap: each unit's pieces never overlap, the
// later polygon's piece takes the overlap, and the earlier polygons are
// told (by object id).
TEST_F(GeoprocessorTest, IntersectGivesOverlapsOfInputPolygonsToTheLaterOne) {
  // The object ids follow this order: "all" is 0, "east" 1, "apart" 2 and "corner" 3. Both "east"
  // and "corner" lie on top of "all" but not on each other.
  test::WriteOgrLayer(dir / "density.shp", "ESRI Shapefile", "density", wkbPolygon, 0, {{"ZONE", OFTString, 8}},
                      {{Box(0, 0, 10, 10), {std::string("all")}},
                       {Box(6, 0, 10, 10), {std::string("east")}},
                       {Box(20, 0, 30, 10), {std::string("apart")}},
                       {Box(0, 8, 3, 10), {std::string("corner")}}});
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"UNIT", OFTString, 8}},
                      {{Box(0, 0, 10, 10), {std::string("u1")}}, {Box(20, 0, 25, 10), {std::string("u2")}}});
  auto density = Layer("density");
  auto units = Layer("units");
  std::vector<std::int64_t> overlapped;
  ASSERT_NE(geoprocessor.Intersect(*density, *units, *output, "pieces", NoProgress(), &overlapped), nullptr);
  auto content = test::ReadOgrLayer(dir / "pieces.shp");
  std::map<std::string, double> areas;
  // Adds up the areas, since what is left of a polygon after its overlaps are taken may come as
  // more than one piece.
  for (std::size_t i = 0; i < content.rows.size(); ++i) areas[content.rows[i][0] + "/" + content.rows[i][1]] += content.areas[i];
  // u1: 100 in all, less the east part (40) and the corner (6).
  EXPECT_EQ(areas, (std::map<std::string, double>{{"all/u1", 54.0}, {"east/u1", 40.0}, {"corner/u1", 6.0}, {"apart/u2", 50.0}}));
  // Polygon 0 loses ground to two later ones and is still told once. The later ones lose nothing
  // and are not listed.
  EXPECT_EQ(overlapped, (std::vector<std::int64_t>{0}));

  // A tiling loses nothing and tells nothing.
  test::WriteOgrLayer(dir / "bands.shp", "ESRI Shapefile", "bands", wkbPolygon, 0, {{"ZONE", OFTString, 8}},
                      {{Box(0, 0, 5, 10), {std::string("west")}}, {Box(5, 0, 10, 10), {std::string("east")}}});
  // Emptied so that the 0 reported above cannot be taken for a report of the next run.
  overlapped.clear();
  auto bands = Layer("bands");
  ASSERT_NE(geoprocessor.Intersect(*bands, *units, *output, "banded", NoProgress(), &overlapped), nullptr);
  // The bands meet along x = 5 without overlapping, and each covers half of u1. The unit u2
  // touches neither, so there are two pieces.
  EXPECT_EQ(test::ReadOgrLayer(dir / "banded.shp").areas, (std::vector<double>{50.0, 50.0}));
  EXPECT_TRUE(overlapped.empty());
}

// Long names that a shapefile shortens alike, in both layers: every field
// keeps a name of its own (dBASE compares names without regard to case),
// and each piece carries the input's values, then the overlay's.
TEST_F(GeoprocessorTest, IntersectNamesEveryFieldApartWhenLongNamesShortenAlike) {
  // Both names begin with the ten characters WATERSHED_, which is all a shapefile would keep. With
  // the same fields in two layers, four names collapse into one.
  const std::vector<test::OgrFieldSpec> fields = {{"WATERSHED_CODE", OFTInteger}, {"WATERSHED_NAME", OFTString}};
  // The inputs are GeoPackages because these hold the long names whole; shapefile inputs would
  // have shortened them before the intersection saw them.
  test::WriteOgrLayer(dir / "scenario.gpkg", "GPKG", "scenario", wkbPolygon, 0, fields,
                      {{Box(0, 0, 10, 10), {std::int64_t{2}, std::string("south")}}});
  test::WriteOgrLayer(dir / "units.gpkg", "GPKG", "units", wkbPolygon, 0, fields,
                      {{Box(0, 0, 4, 10), {std::int64_t{1}, std::string("north")}}});
  auto scenario = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "scenario.gpkg").string()));
  auto units = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "units.gpkg").string()));
  auto pieces = geoprocessor.Intersect(*scenario, *units, *output, "dsInt2", NoProgress(), nullptr);
  ASSERT_NE(pieces, nullptr);
  auto content = test::ReadOgrLayer(dir / "dsInt2.shp");
  ASSERT_EQ(content.fieldNames.size(), 4u);
  for (std::size_t i = 0; i < content.fieldNames.size(); ++i) {
    EXPECT_LE(content.fieldNames[i].size(), 10u) << content.fieldNames[i];
    // Compares each name with those before it, so each pair is tested once, without regard to
    // case.
    for (std::size_t j = 0; j < i; ++j) EXPECT_STRCASENE(content.fieldNames[i].c_str(), content.fieldNames[j].c_str());
  }
  // Unique names alone could still sit over the wrong columns; the values prove that the input's
  // fields come first and the overlay's second.
  EXPECT_EQ(content.rows, (std::vector<std::vector<std::string>>{{"2", "south", "1", "north"}}));
  ASSERT_EQ(content.areas.size(), 1u);
  EXPECT_DOUBLE_EQ(content.areas[0], 40.0);
}

// Keys beyond a double's 53 bits, beside a feature without key (which
// orders the keys as values): each stays a unit of its own, written whole
// into a 64-bit field.
TEST_F(GeoprocessorTest, DissolveKeepsWholeNumberKeysBeyondADoublesPrecision) {
  // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53, the key of the next feature.
  // Passing through a double anywhere would merge the two. The larger stands first, so their order
  // in the output must come from sorting.
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"KEY", OFTInteger64, 18}},
                      {{Box(0, 0, 1, 1), {std::int64_t{9007199254740993}}},
                       {Box(2, 0, 3, 1), {std::int64_t{9007199254740992}}},
                       {Box(4, 0, 5, 1), {}},
                       {Box(6, 0, 7, 1), {std::int64_t{20402060105}}}});
  ASSERT_NE(geoprocessor.Dissolve(*Layer("units"), "KEY", false, *output, "merged", NoProgress()), nullptr);
  auto content = test::ReadOgrLayer(dir / "merged.shp");
  // The feature without a key forms a unit of its own, and it comes before the numbers.
  EXPECT_EQ(content.rows, (std::vector<std::vector<std::string>>{
                              {""}, {"20402060105"}, {"9007199254740992"}, {"9007199254740993"}}));
}

// Follows two kinds of repair through to the output areas and to the notices the application
// gathers meanwhile.
TEST_F(GeoprocessorTest, InvalidPolygonsAreRepairedAndReported) {
  // A bow tie (self-intersecting) and a ring left open, written to a
  // GeoPackage as they are.
  test::WriteOgrLayer(dir / "bad.gpkg", "GPKG", "bad", wkbPolygon, 0, {{"KEY"}},
                      {{"POLYGON((0 0,2 2,2 0,0 2,0 0))", {std::string("bow")}},
                       {"POLYGON((10 0,12 0,12 2,10 2))", {std::string("open")}}});
  auto bad = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "bad.gpkg").string()));
  auto result = geoprocessor.Dissolve(*bad, "KEY", false, *output, "fixed", NoProgress());
  ASSERT_NE(result, nullptr);
  auto content = test::ReadOgrLayer(dir / "fixed.shp");
  ASSERT_EQ(content.rows.size(), 2u);
  // The ring crosses itself at (1, 1), which leaves two triangles of area 1 each.
  EXPECT_NEAR(content.areas[0], 2.0, 1e-9);  // both triangles of the bow tie
  EXPECT_NEAR(content.areas[1], 4.0, 1e-9);
  std::vector<std::string> notices = app->TakeNotices();
  ASSERT_EQ(notices.size(), 2u);
  // Ids in a GeoPackage count from 1, so the bow tie is feature 1 here, where a shapefile would
  // call it 0.
  EXPECT_NE(notices[0].find("Layer bad, feature 1: polygon made valid"), std::string::npos) << notices[0];
  EXPECT_NE(notices[1].find("feature 2: polygon rings closed"), std::string::npos) << notices[1];
  // Taking the notices also empties the list, so a second call finds none and no repair is told
  // twice.
  EXPECT_TRUE(app->TakeNotices().empty());
  // The triangles run in opposite directions, so the plain signed area of this ring is 0. Getting
  // 2 shows that a shape read straight from its row is measured as repaired too.
  EXPECT_NEAR(geoprocessor.Area(bad->FeatureClass()->GetRow(1).Shape()), 2.0, 1e-9);
}

// The heights must not disturb the union or the flat area of 3 * 3 = 9. The text field is declared
// without a width, and its 60 characters must still arrive uncut.
TEST_F(GeoprocessorTest, PolygonsWithHeightsAndUnknownTextWidthsDissolve) {
  test::WriteOgrLayer(dir / "hills.gpkg", "GPKG", "hills", wkbPolygon25D, 0, {{"name"}},
                      {{"POLYGON Z((0 0 5,3 0 5,3 3 7,0 3 7,0 0 5))", {std::string(60, 'n')}}});
  auto hills = std::make_shared<GdalFeatureLayer>(OpenFeatureClass((dir / "hills.gpkg").string()));
  geoprocessor.Dissolve(*hills, "name", false, *output, "flat", NoProgress());
  auto content = test::ReadOgrLayer(dir / "flat.shp");
  ASSERT_EQ(content.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(content.areas[0], 9.0);
  EXPECT_EQ(content.rows[0][0], std::string(60, 'n'));
}

TEST_F(GeoprocessorTest, JoinedClassAddsTableFieldsAndIsReadOnly) {
  test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 0, {{"UNIT", OFTInteger}},
                      {{Box(0, 0, 1, 1), {std::int64_t{7}}}, {Box(1, 0, 2, 1), {std::int64_t{8}}}});
  // The table starts without fields of the caller's and gets them one by one. Index 0 is already
  // taken, so CODE is field 1 and LABEL field 2 in the row set below.
  auto table = output->CreateTable("attrs", {});
  FieldDef code;
  code.name = code.alias = "CODE";
  code.type = FieldType::Text;
  code.length = 8;
  FieldDef label = code;
  label.name = label.alias = "LABEL";
  table->AddField(code);
  table->AddField(label);
  {
    auto insert = table->Insert(false);
    // Made after both fields were added, so that it has room for them.
    Row row = table->CreateRowBuffer();
    // The code is text while UNIT is an integer: the join has to match "8" with 8.
    row.Set(1, std::string("8"));
    row.Set(2, std::string("eight"));
    // The cursor goes out of scope right after this, so the row is written and the table released
    // before the join reads it.
    insert->Insert(row);
  }
  auto units = Layer("units");
  auto joined = geoprocessor.Join(*units, "UNIT", table, "CODE");
  EXPECT_TRUE(joined->IsJoined());
  // The units bring three fields, indexes 0 to 2, and the table adds CODE at 3 and LABEL at 4. The
  // table's own field 0 is not carried over.
  ASSERT_EQ(joined->FieldCount(), 5);
  EXPECT_EQ(joined->Field(4).name, "LABEL");
  std::vector<std::string> labels;
  auto cursor = joined->Search();
  while (const Row* row = cursor->Next()) labels.push_back(ValueToText(row->Get(4)));
  // Unit 7 has no match in the table and is kept with an empty label, so the join drops no
  // feature.
  EXPECT_EQ(labels, (std::vector<std::string>{"", "eight"}));
  // The filter names a field that exists only in the table, so it has to be evaluated on the
  // joined rows.
  EXPECT_EQ(joined->RowCount(QueryFilter::Where("LABEL", CompareOp::Equal, std::string("eight"))), 1);
  EXPECT_THROW(joined->Update(), Error);
  EXPECT_THROW(joined->AddField(code), Error);
  // The joined class still names the units' own shapefile as its source, not the table.
  EXPECT_EQ(DataSourceOf(*joined).path, (dir / "units.shp").string());
  EXPECT_THROW(geoprocessor.Join(*units, "NOPE", table, "CODE"), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
