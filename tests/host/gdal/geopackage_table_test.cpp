// Tables made in an output GeoPackage beside its result layer: they take
// effect with the layer at Commit, replace a table of their name and keep
// every other, and a container dropped without Commit leaves the file as
// it was. Read back through OGR itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/gdal/geopackage_output.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;

FieldDef Field(std::string name, FieldType type, int length = 0) {
  FieldDef field;
  field.alias = name;
  field.name = std::move(name);
  field.type = type;
  field.length = length;
  return field;
}

std::vector<FieldDef> TableFields() {
  return {Field("OBJECTID", FieldType::ObjectId), Field("unit", FieldType::Integer), Field("name", FieldType::Text, 20),
          Field("area", FieldType::Double)};
}

void AddRows(ITable& table, const std::vector<std::pair<std::int64_t, std::string>>& rows) {
  std::unique_ptr<IInsertCursor> cursor = table.Insert(true);
  for (const auto& [unit, name] : rows) {
    Row row(table.FieldCount());
    row.Set(1, unit);
    row.Set(2, name);
    row.Set(3, unit * 0.5);
    cursor->Insert(row);
  }
  cursor->Flush();
}

TEST(GeoPackageTables, TableCommitsWithTheLayerReplacesItsNamesakeAndRollsBackWhenDropped) {
  test::TempDir dir;
  const fs::path path = dir.path() / "out.gpkg";
  {
    std::unique_ptr<IOutputContainer> output = OpenGeoPackageOutput(path.string());
    FieldDef shape = Field("Shape", FieldType::Geometry);
    shape.geometryType = GeometryType::Polygon;
    output->CreateFeatureClass(
        "result", {Field("OBJECTID", FieldType::ObjectId), shape, Field("UID", FieldType::Integer)}, "Shape");
    TablePtr table = output->CreateTable("classes", TableFields());
    AddRows(*table, {{1, "Forest"}, {2, "Open Space"}});
    EXPECT_THROW(output->CreateTable("CLASSES", TableFields()), Error);
    table.reset();
    output->Commit();
    PutGeoPackageTablesInPlace(path.string(), output->StagedTables());
  }
  test::OgrLayerContent classes = test::ReadOgrLayer(path, "classes");
  EXPECT_EQ(classes.fieldNames, (std::vector<std::string>{"unit", "name", "area"}));
  EXPECT_EQ(classes.rows, (std::vector<std::vector<std::string>>{{"1", "Forest", "0.5"}, {"2", "Open Space", "1"}}));
  EXPECT_EQ(classes.geometryTypes, (std::vector<std::string>{"", ""}));
  const std::string committed = test::ReadFile(path);

  {
    // Dropped: neither the replaced table nor anything else changes.
    std::unique_ptr<IOutputContainer> output = OpenGeoPackageOutput(path.string());
    AddRows(*output->CreateTable("Classes", TableFields()), {{7, "Water"}});
  }
  EXPECT_EQ(test::ReadFile(path), committed);

  {
    std::unique_ptr<IOutputContainer> output = OpenGeoPackageOutput(path.string());
    AddRows(*output->CreateTable("classes", TableFields()), {{7, "Water"}});
    output->Commit();
    // Committed under its staged name: the table it replaces is as it was.
    EXPECT_EQ(test::ReadOgrLayer(path, "classes").rows.size(), 2u);
    PutGeoPackageTablesInPlace(path.string(), output->StagedTables());
  }
  EXPECT_EQ(test::ReadOgrLayer(path, "classes").rows, (std::vector<std::vector<std::string>>{{"7", "Water", "3.5"}}));
  EXPECT_TRUE(test::ReadOgrLayer(path, "result").rows.empty());  // the layer is still there, empty as made
}

}  // namespace
}  // namespace quaro::host::gdal
