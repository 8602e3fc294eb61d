// Tables and feature classes over files written by OGR itself.

#include <gtest/gtest.h>

#include <tuple>

#include "host/gdal/gdal_host.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

using test::OgrFieldSpec;
using test::TempDir;

// kSquare and kRight each cover 100 and share the edge x = 10. kWithHole is a 10 x 10 square less
// a 6 x 6 hole, plus a separate 2 x 2 square.
const char* kSquare = "POLYGON((0 0,10 0,10 10,0 10,0 0))";
const char* kRight = "POLYGON((10 0,20 0,20 10,10 10,10 0))";
const char* kWithHole = "MULTIPOLYGON(((30 0,40 0,40 10,30 10,30 0),(32 2,38 2,38 8,32 8,32 2)),((50 0,52 0,52 2,50 2,50 0)))";

FieldDef MakeField(std::string name, FieldType type, int length = 0, int precision = 0, int scale = 0) {
  FieldDef field;
  // The alias is copied before the name is moved from; the other way round it could end up empty.
  field.alias = name;
  field.name = std::move(name);
  field.type = type;
  field.length = length;
  field.precision = precision;
  field.scale = scale;
  return field;
}

// Writes a new units.shp before each test. Its three features get the ids 0, 1 and 2 in the order
// written, while CODE runs from 1 to 3, so CODE is always the id plus one. The tests open units
// themselves; until then it is null.
class OgrTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteOgrLayer(dir / "units.shp", "ESRI Shapefile", "units", wkbPolygon, 26918,
                        {{"NAME", OFTString, 20}, {"CODE", OFTInteger, 9}},
                        {{kSquare, {std::string("O'Brien"), std::int64_t{1}}},
                         {kRight, {std::string("Main"), std::int64_t{2}}},
                         {kWithHole, {std::string("Hole"), std::int64_t{3}}}});
  }
  // Collects ids in cursor order. units must have been opened first.
  std::vector<std::int64_t> Oids(const QueryFilter& filter) {
    std::vector<std::int64_t> oids;
    auto cursor = units->Search(filter);
    while (const Row* row = cursor->Next()) oids.push_back(row->Oid());
    return oids;
  }
  // Members are destroyed in reverse order, so units is released before the factory and the
  // directory its file lies in.
  TempDir dir;
  GdalWorkspaceFactory factory;
  FeatureClassPtr units;
};

// Object id and shape take positions 0 and 1, so attribute i of the file is found at i + 2: NAME
// at 2, CODE at 3. Name lookup ignores case and gives -1 for an unknown field.
TEST_F(OgrTableTest, ShapefileFieldsCountObjectIdAndShapeAsPositions) {
  units = factory.OpenFromFile(dir.path().string())->OpenFeatureClass("units");
  ASSERT_EQ(units->FieldCount(), 4);
  EXPECT_EQ(units->Field(0).name, "FID");
  EXPECT_EQ(units->Field(0).type, FieldType::ObjectId);
  EXPECT_EQ(units->Field(1).name, "Shape");
  EXPECT_EQ(units->Field(1).type, FieldType::Geometry);
  EXPECT_EQ(units->Field(2).name, "NAME");
  EXPECT_EQ(units->Field(2).type, FieldType::Text);
  EXPECT_EQ(units->Field(2).length, 20);
  EXPECT_EQ(units->Field(3).type, FieldType::Integer);
  EXPECT_EQ(units->FindField("CODE"), 3);
  EXPECT_EQ(units->FindField("code"), 3);
  EXPECT_EQ(units->FindField("Shape"), 1);
  EXPECT_EQ(units->FindField("missing"), -1);
  EXPECT_EQ(units->ShapeType(), GeometryType::Polygon);
  EXPECT_EQ(units->ShapeFieldName(), "Shape");
  EXPECT_EQ(units->Name(), "units");
  EXPECT_EQ(units->FeatureCount(), 3);
  // The small square of feature 2 sets the right edge at 52, the tall shapes the top at 10.
  EXPECT_EQ(units->Extent(), (Envelope{0, 0, 52, 10}));
  SpatialReference reference = units->GetSpatialReference();
  EXPECT_EQ(reference.name, "NAD83 / UTM zone 18N");
  EXPECT_EQ(reference.units, MapUnits::Meters);
}

TEST_F(OgrTableTest, TypedFiltersMatchValuesHoldingQuotesLiterally) {
  units = OpenFeatureClass((dir / "units.shp").string());
  EXPECT_EQ(Oids(QueryFilter::Where("NAME", CompareOp::Equal, std::string("O'Brien"))), (std::vector<std::int64_t>{0}));
  // Pasted unescaped into a query, this text would turn the condition into one that holds for
  // every row. Taken as a value it equals no name. The next check does the same with double
  // quotes.
  EXPECT_TRUE(Oids(QueryFilter::Where("NAME", CompareOp::Equal, std::string("x' OR '1'='1"))).empty());
  EXPECT_TRUE(Oids(QueryFilter::Where("NAME", CompareOp::Equal, std::string("Main\" OR \"1\"=\"1"))).empty());
  EXPECT_EQ(Oids(QueryFilter::Where("CODE", CompareOp::Greater, std::int64_t{1})), (std::vector<std::int64_t>{1, 2}));
  // The text "2" is compared with an integer field and still finds the row whose CODE is 2.
  EXPECT_EQ(units->RowCount(QueryFilter::Where("CODE", CompareOp::Equal, std::string("2"))), 1);
  // An unknown field is refused by Search itself, before a row is asked for.
  EXPECT_THROW(units->Search(QueryFilter::Where("NOPE", CompareOp::Equal, std::int64_t{1})), Error);
}

TEST_F(OgrTableTest, SpatialFilterIsExactNotByEnvelope) {
  units = OpenFeatureClass((dir / "units.shp").string());
  // Inside the hole of feature 2 and inside its envelope, touching nothing else.
  EXPECT_TRUE(Oids(QueryFilter::Intersecting(test::GeometryFromWkt("POINT(35 5)"))).empty());
  // x = 31 lies in the band between the outer edge at 30 and the hole's edge at 32, so this point
  // does touch the polygon.
  EXPECT_EQ(Oids(QueryFilter::Intersecting(test::GeometryFromWkt("POINT(31 5)"))), (std::vector<std::int64_t>{2}));
  // A line crossing the shared edge of features 0 and 1.
  EXPECT_EQ(Oids(QueryFilter::Intersecting(test::GeometryFromWkt("LINESTRING(5 5,15 5)"))),
            (std::vector<std::int64_t>{0, 1}));
}

TEST_F(OgrTableTest, MultipolygonWithHoleReadsBackWhole) {
  units = OpenFeatureClass((dir / "units.shp").string());
  Row row = units->GetRow(2);
  GeosGeoprocessor geoprocessor(nullptr);
  // The sum is 68. Losing the hole would give 104, losing the second part 64.
  EXPECT_DOUBLE_EQ(geoprocessor.Area(row.Shape()), 100.0 - 36.0 + 4.0);
  EXPECT_EQ(row.Get(2), Value(std::string("Hole")));
  EXPECT_THROW(units->GetRow(99), Error);
}

TEST_F(OgrTableTest, AddedFieldsKeepWidthDecimalsAndAliasAndUpdatesReachTheFile) {
  units = OpenFeatureClass((dir / "units.shp").string());
  // Width 18 with 6 decimals. The alias set next differs from the name, so the checks below can
  // tell the two apart.
  FieldDef total = MakeField("TotAcres", FieldType::Double, 0, 18, 6);
  total.alias = "TotalAcres";
  units->AddField(total);
  units->AddField(MakeField("Complete", FieldType::Text));
  int position = units->FindField("TotAcres");
  // Two leading positions plus NAME and CODE put the first added field at 4, and Complete at 5.
  ASSERT_EQ(position, 4);
  EXPECT_EQ(units->Field(position).alias, "TotalAcres");
  EXPECT_EQ(units->Field(position).precision, 18);
  EXPECT_EQ(units->Field(position).scale, 6);
  // Adding a field whose name is already taken throws.
  EXPECT_THROW(units->AddField(total), Error);
  {
    // The cursor lives in its own block, so it is gone before OGR reads the file, while units
    // itself stays open. The edits must therefore be on disk without closing the feature class.
    auto cursor = units->Update(QueryFilter::Where("CODE", CompareOp::Equal, std::int64_t{2}));
    // Next gives a pointer to a row, so the test edits a copy and hands that back through
    // UpdateRow.
    Row row = *cursor->Next();
    row.Set(position, 12.5);
    row.Set(position + 1, std::string("Y"));
    cursor->UpdateRow(row);
    EXPECT_EQ(cursor->Next(), nullptr);
  }
  auto content = test::ReadOgrLayer(dir / "units.shp");
  ASSERT_EQ(content.fieldNames, (std::vector<std::string>{"NAME", "CODE", "TotAcres", "Complete"}));
  EXPECT_EQ(content.widths[2], 18);
  EXPECT_EQ(content.precisions[2], 6);
  // OGR's own columns leave out id and shape, so index 2 is TotAcres here. Row 1 is the feature
  // with CODE 2, and six decimals turn 12.5 into 12.500000.
  EXPECT_EQ(content.rows[1][2], "12.500000");
  EXPECT_EQ(content.rows[1][3], "Y");
  EXPECT_EQ(content.rows[0][3], "");
}

TEST_F(OgrTableTest, GeoPackageLayerUsesItsFidColumnAndBufferedInserts) {
  test::WriteOgrLayer(dir / "base.gpkg", "GPKG", "parcels", wkbMultiPolygon, 4326, {{"owner", OFTString}}, {});
  // A colon and a layer name after the path choose the layer within the file.
  auto parcels = OpenFeatureClass((dir / "base.gpkg").string() + ":parcels");
  EXPECT_EQ(parcels->Field(0).name, "fid");
  EXPECT_EQ(parcels->GetSpatialReference().units, MapUnits::DecimalDegrees);
  EXPECT_EQ(parcels->GetSpatialReference().name, "WGS 84");
  {
    auto insert = parcels->Insert(true);
    for (int i = 0; i < 250; ++i) {
      Row row = parcels->CreateRowBuffer();
      row.SetShape(test::GeometryFromWkt(kSquare));
      row.Set(2, std::string("owner ") + std::to_string(i));
      insert->Insert(row);
      // Flushes after rows 99 and 199. The last 50 rows get no explicit flush, so they must reach
      // the file by the time the cursor goes out of scope.
      if (i % 100 == 99) insert->Flush();
    }
  }
  auto content = test::ReadOgrLayer(dir / "base.gpkg", "parcels");
  ASSERT_EQ(content.rows.size(), 250u);
  EXPECT_EQ(content.rows[249][0], "owner 249");
  EXPECT_EQ(content.areas[0], 100.0);
}

// The outer cursor gives 3 rows and the inner one the 2 with CODE below 3, so 6 pairs are
// expected. If both shared one reading position, the inner loop would use up the outer one's rows.
TEST_F(OgrTableTest, DeletedRowsLeaveTheFileAndNestedCursorsStayApart) {
  units = OpenFeatureClass((dir / "units.shp").string());
  auto outer = units->Search();
  int pairs = 0;
  while (outer->Next()) {
    auto inner = units->Search(QueryFilter::Where("CODE", CompareOp::Less, std::int64_t{3}));
    while (inner->Next()) ++pairs;
  }
  EXPECT_EQ(pairs, 3 * 2);
  {
    auto update = units->Update(QueryFilter::Where("NAME", CompareOp::StartsWith, std::string("Ma")));
    ASSERT_NE(update->Next(), nullptr);
    update->DeleteRow();
    // The current row is already gone and Next has not moved on to another, so a second delete is
    // refused.
    EXPECT_THROW(update->DeleteRow(), Error);
  }
  EXPECT_EQ(units->FeatureCount(), 2);
  EXPECT_EQ(test::ReadOgrLayer(dir / "units.shp").rows.size(), 2u);
}

// A large shapefile's outlines are read in slices on several threads and
// handed over in the file's order: the same as one cursor gives, features
// without geometry and a selection included.
TEST_F(OgrTableTest, OutlinesOfALargeShapefileComeInTheFileOrder) {
  std::vector<test::OgrFeatureSpec> features;
  for (int i = 0; i < 5000; ++i) {
    const std::string x = std::to_string(i), x1 = std::to_string(i + 1);
    // Feature i is a triangle from x = i to i + 1 and 2 high. Every 97th, starting with 0, has no
    // geometry.
    features.push_back({i % 97 == 0 ? "" : "POLYGON((" + x + " 0," + x1 + " 0," + x1 + " 2," + x + " 0))",
                        {std::int64_t{i}}});
  }
  test::WriteOgrLayer(dir / "many.shp", "ESRI Shapefile", "many", wkbPolygon, 0, {{"CODE", OFTInteger, 9}}, features);
  FeatureClassPtr many = OpenFeatureClass((dir / "many.shp").string());
  using Outline = std::tuple<std::int64_t, bool, double, double, double, double>;
  auto outlines = [&](bool sliced, const std::vector<std::int64_t>* selection) {
    std::vector<Outline> seen;
    auto visit = [&](const FeatureOutline& o) {
      seen.emplace_back(o.oid, o.hasShape, o.envelope.xmin, o.envelope.ymin, o.envelope.xmax, o.envelope.ymax);
    };
    if (sliced) {
      many->VisitOutlines(selection, 4, -1, visit);
    } else {
      // The qualified name bypasses virtual dispatch and runs the interface's own implementation,
      // which serves as the reference for the override.
      many->IFeatureClass::VisitOutlines(selection, 1, -1, visit);
    }
    return seen;
  };
  const std::vector<Outline> whole = outlines(false, nullptr);
  ASSERT_EQ(whole.size(), 5000u);
  // Feature 98 spans x from 98 to 99 and y from 0 to 2. Feature 97 is a multiple of 97 and so has
  // no shape.
  EXPECT_EQ(whole[98], Outline(98, true, 98, 0, 99, 2));
  EXPECT_FALSE(std::get<1>(whole[97]));
  EXPECT_EQ(outlines(true, nullptr), whole);
  // Takes both ends and the middle of the file, including feature 0, which has no geometry.
  // Outlines come in this order, so index 3 is id 2500.
  const std::vector<std::int64_t> picked = {0, 1, 2499, 2500, 4998, 4999};
  const std::vector<Outline> some = outlines(true, &picked);
  ASSERT_EQ(some.size(), picked.size());
  EXPECT_EQ(some, outlines(false, &picked));
  EXPECT_EQ(std::get<0>(some[3]), 2500);
}

// Whether OGR finds an area in the shape once made valid: the oracle for
// the host's own reading.
bool OgrFindsArea(const std::string& wkt) {
  OGRGeometryH geometry = nullptr;
  char* text = const_cast<char*>(wkt.c_str());
  if (OGR_G_CreateFromWkt(&text, nullptr, &geometry) != OGRERR_NONE) return false;
  // Making the shape valid splits a bow tie at its crossing. The one tested below becomes two
  // triangles of 25 each, where the signed area of the raw ring is 0.
  OGRGeometryH valid = OGR_G_MakeValid(geometry);
  const bool area = valid && OGR_G_Area(valid) > 0;
  OGR_G_DestroyGeometry(valid);
  OGR_G_DestroyGeometry(geometry);
  return area;
}

// Shapes with and without area, keys present, empty and null, in a small
// GeoPackage (read by one cursor) and, repeated, in a shapefile large
// enough to be read in slices.
TEST_F(OgrTableTest, OutlinesTellShapesWithoutAreaAndFeaturesWithoutKey) {
  // The order matters: the first five entries have a key, the last two an empty and an unset one.
  // The check on keyMissing relies on that boundary at index 5.
  const std::vector<std::pair<std::string, test::OgrValue>> shapes = {
      {kSquare, std::string("A")},
      {"POLYGON((0 0,5 0,10 0,0 0))", std::string("on a line")},
      {"POLYGON((0 0,10 10,10 0,0 10,0 0))", std::string("bow tie")},  // signed area 0
      {"POLYGON((0 0,10 0,10 10,10 0,0 0))", std::string("there and back")},
      {"POLYGON((0 0,10 0,10 10,0 10,0 0),(0 0,10 0,10 10,0 10,0 0))", std::string("hole as large")},
      {kRight, std::string("")},
      {kRight, test::OgrValue()},
  };
  std::vector<test::OgrFeatureSpec> few, many;
  for (const auto& [wkt, key] : shapes) few.push_back({wkt, {key}});
  while (many.size() < 4200) many.push_back(few[many.size() % few.size()]);
  test::WriteOgrLayer(dir / "few.gpkg", "GPKG", "few", wkbPolygon, 0, {{"KEY", OFTString, 20}}, few);
  test::WriteOgrLayer(dir / "many.shp", "ESRI Shapefile", "many", wkbPolygon, 0, {{"KEY", OFTString, 20}}, many);
  for (const auto& [file, count] : {std::pair{"few.gpkg", few.size()}, std::pair{"many.shp", many.size()}}) {
    SCOPED_TRACE(file);
    FeatureClassPtr features = OpenFeatureClass((dir / file).string());
    std::vector<FeatureOutline> seen;
    features->VisitOutlines(nullptr, 4, features->FindField("KEY"),
                            [&](const FeatureOutline& outline) { seen.push_back(outline); });
    ASSERT_EQ(seen.size(), count);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // The large file repeats the seven shapes in turn, so the remainder finds the source of each
      // outline in both files.
      const auto& [wkt, key] = shapes[i % shapes.size()];
      EXPECT_TRUE(seen[i].hasShape);
      EXPECT_EQ(seen[i].hasArea, OgrFindsArea(wkt)) << wkt;
      EXPECT_EQ(seen[i].keyMissing, i % shapes.size() >= 5) << i;
    }
  }
  EXPECT_TRUE(OgrFindsArea(std::get<0>(shapes[2])));  // the case the signed area misses
}

TEST(DataSourceText, SplitsALayerOffOnlyWhenTheFileExists) {
  TempDir dir;
  test::WriteOgrLayer(dir / "a.gpkg", "GPKG", "roads", wkbPolygon, 0, {}, {});
  std::string file = (dir / "a.gpkg").string();
  EXPECT_EQ(ParseDataSource(file).layerName, "");
  EXPECT_EQ(ParseDataSource(file + ":roads").path, file);
  EXPECT_EQ(ParseDataSource(file + ":roads").layerName, "roads");
  // No file has this longer name, so the whole text, colon included, is kept as the path and no
  // layer is split off.
  EXPECT_EQ(ParseDataSource(file + "x:roads").path, file + "x:roads");
  EXPECT_EQ(ParseDataSource(file + "x:roads").layerName, "");
}

TEST_F(OgrTableTest, OpeningWhatIsNotThereSaysWhat) {
  try {
    OpenFeatureClass((dir / "absent.shp").string());
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(error.description().find("absent.shp"), std::string::npos) << error.description();
  }
  // Here the file exists and only the layer is missing, which must throw as well.
  EXPECT_THROW(OpenFeatureClass((dir / "units.shp").string(), "nolayer"), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
