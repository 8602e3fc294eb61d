// Folder workspaces: listing, creating, opening and deleting datasets, and
// the names a shapefile keeps.

#include <gtest/gtest.h>

#include <filesystem>

#include <gdal.h>

#include "host/gdal/gdal_host.h"
#include "host/gdal/shapefile_field_names.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds a field definition; length, precision and scale stay 0 where a test does not care about
// them.
FieldDef Field(std::string name, FieldType type, int length = 0, int precision = 0, int scale = 0) {
  FieldDef field;
  // The alias is copied before the name is moved from; the other way round it would take a
  // moved-from string.
  field.alias = name;
  field.name = std::move(name);
  field.type = type;
  field.length = length;
  field.precision = precision;
  field.scale = scale;
  return field;
}

FieldDef ShapeField() {
  FieldDef shape = Field("Shape", FieldType::Geometry);
  shape.geometryType = GeometryType::Polygon;
  return shape;
}

// Writes a raster of 2 x 2 bytes without a system or placement, enough to be listed, opened and
// deleted.
void WriteTinyTiff(const fs::path& path) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 2, 2, 1, GDT_Byte, nullptr);
  ASSERT_NE(dataset, nullptr);
  // Closing is what completes the file on disk, so it must happen before a workspace looks at the
  // folder.
  GDALClose(dataset);
}

// The test framework builds a new fixture for each test, so each starts with its own empty folder
// and no dataset carries over.
class WorkspaceTest : public ::testing::Test {
 protected:
  std::unique_ptr<IWorkspace> Open() { return factory.OpenFromFile(dir.path().string()); }
  TempDir dir;
  GdalWorkspaceFactory factory;
};

TEST_F(WorkspaceTest, MissingFolderIsAClearError) {
  std::string missing = (dir / "nowhere").string();
  try {
    factory.OpenFromFile(missing);
    // Reached only when nothing was thrown. FAIL returns from the test and does not throw, so the
    // handler below does not catch it.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kPathNotFound);
    // The message must name the folder, so that the user can tell which path was wrong.
    EXPECT_NE(error.description().find(missing), std::string::npos);
  }
  EXPECT_THROW(factory.OpenRasterWorkspace(missing), Error);
  fs::create_directory(missing);
  // The folder exists when the workspace is opened and is gone when it is listed. That must be an
  // error too, not an empty list.
  auto workspace = factory.OpenFromFile(missing);
  fs::remove(missing);
  EXPECT_THROW(workspace->Datasets(), Error);
}

TEST_F(WorkspaceTest, ListsShapefilesTablesAndRasters) {
  auto workspace = Open();
  workspace->CreateFeatureClass("units", {Field("FID", FieldType::ObjectId), ShapeField()}, "Shape");
  workspace->CreateTable("areaTemp", {Field("OID", FieldType::ObjectId), Field("zone", FieldType::Text, 18)});
  WriteTinyTiff(dir / "grid.tif");
  std::vector<std::pair<std::string, DatasetType>> listed;
  for (const DatasetName& dataset : workspace->Datasets()) listed.emplace_back(dataset.name, dataset.type);
  // The exact list also shows what is absent: the .dbf belonging to the units shapefile is not
  // listed as a table. Rasters keep their extension, the others lose it, and the order is by name.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, DatasetType>>{
                        {"areaTemp", DatasetType::Table},
                        {"grid.tif", DatasetType::Raster},
                        {"units", DatasetType::FeatureClass}}));
  EXPECT_NE(workspace->OpenTable("areaTemp"), nullptr);
  // A plain table must not pass for a feature class, so the cast has to give null.
  EXPECT_EQ(std::dynamic_pointer_cast<IFeatureClass>(workspace->OpenTable("areaTemp")), nullptr);
  EXPECT_THROW(workspace->OpenFeatureClass("absent"), Error);
}

TEST_F(WorkspaceTest, CreatingAnExistingNameFailsAndLeavesItAlone) {
  auto workspace = Open();
  auto units = workspace->CreateFeatureClass("units.shp", {ShapeField(), Field("KEY", FieldType::Text, 8)}, "Shape");
  // The extension given on creation is not part of the name, so "units" below is the same dataset
  // and has to be refused, as a feature class and as a table.
  ASSERT_EQ(units->Name(), "units");
  EXPECT_THROW(workspace->CreateFeatureClass("units", {ShapeField()}, "Shape"), Error);
  EXPECT_THROW(workspace->CreateTable("units", {Field("A", FieldType::Text, 8)}), Error);
  units.reset();  // an empty dBASE file gets its header when closed
  // The one field KEY shows that neither failed call replaced the first dataset's table.
  EXPECT_EQ(test::ReadOgrLayer(dir / "units.shp").fieldNames, (std::vector<std::string>{"KEY"}));
}

TEST_F(WorkspaceTest, AreaTableKeepsNamesWithHyphens) {
  auto workspace = Open();
  auto table = workspace->CreateTable(
      "areaTemp", {Field("OID", FieldType::ObjectId, 4), Field("zone", FieldType::Text, 18),
                   Field("area-21", FieldType::Double, 18, 18, 6), Field("ISarea-21", FieldType::Double, 18, 18, 6),
                   Field("area-255", FieldType::Double, 18, 18, 6), Field("ISarea-255", FieldType::Double, 18, 18, 6)});
  EXPECT_EQ(table->Field(0).name, "OID");
  // Positions count the OID, which the .dbf does not store: ISarea-255 is 5 here but 4 in the
  // file.
  EXPECT_EQ(table->FindField("ISarea-255"), 5);
  {
    // The cursor ends with this block, so the row is written before the file is read back while
    // the table itself is still open.
    auto insert = table->Insert(true);
    Row row = table->CreateRowBuffer();
    row.Set(1, std::string("A"));
    row.Set(3, 2.25);
    insert->Insert(row);
  }
  auto content = test::ReadOgrLayer(dir / "areaTemp.dbf");
  EXPECT_EQ(content.fieldNames, (std::vector<std::string>{"zone", "area-21", "ISarea-21", "area-255", "ISarea-255"}));
  EXPECT_EQ(content.widths[1], 18);
  EXPECT_EQ(content.precisions[1], 6);
  // ISarea-21, set as field 3 above, is column 2 in the file, and 2.25 is written out with the
  // field's six decimals.
  EXPECT_EQ(content.rows.at(0).at(2), "2.250000");
}

TEST_F(WorkspaceTest, DeleteRemovesEverySidecar) {
  auto workspace = Open();
  workspace->CreateFeatureClass("gone", {ShapeField(), Field("K", FieldType::Text, 4)}, "Shape");
  for (const char* extension : {".prj", ".cpg", ".qix", ".sbn", ".sbx", ".qml", ".shp.xml"})
    test::WriteFile(dir / (std::string("gone") + extension), "x");
  // Both names begin with "gone" but belong to other datasets; a delete that went by prefix alone
  // would take them along.
  test::WriteFile(dir / "gone_too.txt", "kept");
  test::WriteFile(dir / "goner.shp", "kept");
  workspace->DeleteDataset({"gone", DatasetType::FeatureClass});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"gone_too.txt", "goner.shp"}));
  EXPECT_THROW(workspace->DeleteDataset({"gone", DatasetType::FeatureClass}), Error);
}

TEST_F(WorkspaceTest, RasterDeleteGoesThroughTheDriver) {
  WriteTinyTiff(dir / "tmpZone.tif");
  test::WriteFile(dir / "tmpZone.tif.aux.xml", "<PAMDataset/>");
  auto rasters = factory.OpenRasterWorkspace(dir.path().string());
  // The name without extension finds tmpZone.tif. The opened dataset is a temporary, let go before
  // the delete on the next line.
  EXPECT_EQ(rasters->OpenRasterDataset("tmpZone")->Columns(), 2);
  rasters->DeleteRasterDataset("tmpZone");
  // An empty folder means that the .aux.xml file went together with the raster.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_THROW(rasters->DeleteRasterDataset("tmpZone"), Error);
}

// The stored name of each field when these are added to a shapefile in
// this order, written out by hand from the rule: first 8 characters, "_",
// and how many earlier fields share the first 10 characters.
TEST(ShapefileFieldNames, LongNamesTakeTheirRankAmongSharedStems) {
  struct Case {
    std::string name;
    std::string stored;
  };
  // Worked through for the last case: "population_x" has the stem "population", shared by
  // population, population_total and population_density, so it gets rank 3. "populatio" is shorter
  // and does not count.
  const std::vector<Case> cases = {
      {"short", "short"},
      {"population", "population"},              // 10 characters: unchanged
      {"population_total", "populati_1"},         // "population" came first
      {"population_density", "populati_2"},
      {"landcover_class", "landcove_0"},
      {"populatio", "populatio"},                 // 9 characters: a different stem
      {"population_x", "populati_3"},
  };
  std::vector<std::string> earlier;
  for (const Case& item : cases) {
    EXPECT_EQ(ShapefileFieldName(item.name, earlier), item.stored) << item.name;
    // The full name is added, not the stored one, and only after the check, so that a field does
    // not count itself.
    earlier.push_back(item.name);
  }
}

TEST(ShapefileFieldNames, OverlayClashesTakeTheUnderscoreOneForm) {
  // Letter case does not matter: "zone" blocks "ZONE". A ten-character name is cut to eight to
  // make room for the suffix, and the number rises until the name is free.
  EXPECT_EQ(ClashFreeFieldName("ZONE", {"FID", "Shape", "zone"}), "ZONE_1");
  EXPECT_EQ(ClashFreeFieldName("POPDENSITY", {"POPDENSITY"}), "POPDENSI_1");
  EXPECT_EQ(ClashFreeFieldName("KEY", {"KEY", "KEY_1"}), "KEY_2");
  EXPECT_EQ(ClashFreeFieldName("OTHER", {"KEY"}), "OTHER");
}

TEST_F(WorkspaceTest, GeoPackageLongNamesCopiedToAShapefileFollowTheRule) {
  test::WriteOgrLayer(dir / "src.gpkg", "GPKG", "tracts", wkbPolygon, 0,
                      {{"tract_identifier", OFTString}, {"tract_id"}, {"tract_identity_code", OFTString},
                       {"population_2020", OFTInteger}},
                      {{"POLYGON((0 0,1 0,1 1,0 1,0 0))",
                        {std::string("A"), std::string("B"), std::string("C"), std::int64_t{7}}}});
  auto source = OpenFeatureClass((dir / "src.gpkg").string() + ":tracts");
  std::vector<FieldDef> fields;
  // All fields are copied in the source's order, so the source's rows can be inserted as they are,
  // with values matched by position.
  for (int i = 0; i < source->FieldCount(); ++i) fields.push_back(source->Field(i));
  auto target = Open()->CreateFeatureClass("copy", fields, "Shape");
  {
    auto insert = target->Insert(false);
    auto cursor = source->Search();
    while (const Row* row = cursor->Next()) insert->Insert(*row);
  }
  auto content = test::ReadOgrLayer(dir / "copy.shp");
  // tract_identifier and tract_identity_code share the stem "tract_iden" and get ranks 0 and 1.
  // tract_id, with eight characters, is a stem of its own and stays unchanged.
  EXPECT_EQ(content.fieldNames,
            (std::vector<std::string>{"tract_id_0", "tract_id", "tract_id_1", "populati_0"}));
  EXPECT_EQ(content.rows.at(0), (std::vector<std::string>{"A", "B", "C", "7"}));
}

}  // namespace
}  // namespace quaro::host::gdal
