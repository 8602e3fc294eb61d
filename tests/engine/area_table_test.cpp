// The run's area tables in memory: what a row holds after inserts, updates
// and fields added later, checked against the same table written as dBASE
// and read back by the GDAL host (the form a run keeps them in).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/area_table.h"
#include "host/gdal/gdal_workspace.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using host::FieldType;

host::FieldDef Field(const std::string& name, FieldType type, int length, int precision, int scale) {
  host::FieldDef field;
  field.name = field.alias = name;
  field.type = type;
  field.length = length;
  field.precision = precision;
  field.scale = scale;
  return field;
}

std::vector<host::FieldDef> AreaFields() {
  return {Field("OID", FieldType::ObjectId, 4, 0, 0), Field("SHED_ID", FieldType::Text, 18, 0, 0),
          Field("area-21", FieldType::Double, 18, 18, 6), Field("ISarea-21", FieldType::Double, 18, 18, 6),
          Field("area-41", FieldType::Double, 18, 18, 6), Field("ISarea-41", FieldType::Double, 18, 18, 6)};
}

// Every row as texts, field 1 on.
std::vector<std::vector<std::string>> Rows(host::ITable& table) {
  std::vector<std::vector<std::string>> rows;
  for (auto cursor = table.Search(); const host::Row* row = cursor->Next();) {
    std::vector<std::string> texts;
    for (int f = 1; f < table.FieldCount(); ++f) texts.push_back(host::ValueToText(row->Get(f)));
    rows.push_back(texts);
  }
  return rows;
}

class AreaTableTest : public ::testing::Test {
 protected:
  // The rows of the table after its dBASE form has been written and read
  // back through the GDAL host.
  std::vector<std::vector<std::string>> AsDbase(const engine::AreaTable& table) {
    auto workspace = workspaces_.OpenFromFile(dir_.path().string());
    table.WriteTo(*workspace);
    host::TablePtr stored = workspace->OpenTable(table.Name());
    return Rows(*stored);
  }

  TempDir dir_;
  host::gdal::GdalWorkspaceFactory workspaces_;
};

TEST_F(AreaTableTest, RowsKeepTheirValuesWholeAndTheirDbaseTableRoundsThemOnce) {
  engine::AreaTable table("areaTemp", dir_.path().string(), AreaFields());
  auto insert = table.Insert(true);
  host::Row row = table.CreateRowBuffer();
  // Unit 7: class 21 only, with more decimals than a dBASE field of the
  // table keeps; unit 8 (a number key): both classes, one a half-way
  // value, one a text.
  row.Set(1, std::string("7"));
  row.Set(2, 1.23456789);
  row.Set(3, 0.0000004);
  row.Set(4, 0.0);
  row.Set(5, 0.0);
  EXPECT_EQ(insert->Insert(row), 1);
  row.Set(1, std::int64_t{8});
  row.Set(2, 2.5);
  row.Set(3, 0.0);
  row.Set(4, 1.0 / 128);  // 0.0078125: a tie at six decimals
  row.Set(5, std::string("12.25"));
  EXPECT_EQ(insert->Insert(row), 2);
  insert->Flush();

  auto number = [&](std::int64_t oid, int field) { return host::ValueToDouble(table.GetRow(oid).Get(field)); };
  EXPECT_EQ(number(1, 2), 1.23456789);
  EXPECT_EQ(number(1, 3), 0.0000004);
  EXPECT_EQ(number(2, 4), 1.0 / 128);
  EXPECT_EQ(number(2, 5), 12.25);
  const std::vector<std::vector<std::string>> written = {{"7", "1.234568", "0", "0", "0"},
                                                         {"8", "2.5", "0", "0.007812", "12.25"}};
  EXPECT_EQ(AsDbase(table), written);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(host::ValueToText(table.GetRow(2).Get(1)), "8");
  EXPECT_THROW(table.GetRow(3), Error);
}

TEST_F(AreaTableTest, UpdatesDeletionsFiltersAndFieldsAddedAfterTheRows) {
  engine::AreaTable table("dsarea2", dir_.path().string(), AreaFields());
  host::Row row = table.CreateRowBuffer();
  for (const char* key : {"A", "B", "C"}) {
    row.Set(1, std::string(key));
    row.Set(2, 1.0);
    table.Insert(true)->Insert(row);
  }
  table.AddField(Field("area-90", FieldType::Double, 18, 18, 6));
  EXPECT_THROW(table.AddField(Field("AREA-90", FieldType::Double, 18, 18, 6)), Error);
  EXPECT_THROW(table.AddField(Field("NAME", FieldType::Text, 18, 0, 0)), Error);
  const int added = table.FindField("area-90");
  ASSERT_EQ(added, 6);

  // The rows were inserted with class 21's land area only: the rest is
  // null, as in a dBASE table. A row gains values in fields it held none
  // in, another gets a longer key and loses its area, a third goes.
  for (auto cursor = table.Update(); const host::Row* current = cursor->Next();) {
    host::Row changed = *current;
    const std::string key = host::ValueToText(changed.Get(1));
    if (key == "A") {
      changed.Set(3, 0.4);
      changed.Set(4, 3.0);
      changed.Set(5, 1.2);
      changed.Set(added, 9.0);
      cursor->UpdateRow(changed);
    } else if (key == "B") {
      changed.Set(1, std::string("B-longer"));
      changed.Set(2, 0.0);
      cursor->UpdateRow(changed);
    } else {
      cursor->DeleteRow();
    }
  }
  const std::vector<std::vector<std::string>> expected = {{"A", "1", "0.4", "3", "1.2", "9"},
                                                          {"B-longer", "0", "", "", "", ""}};
  EXPECT_EQ(Rows(table), expected);
  EXPECT_EQ(AsDbase(table), expected);
  EXPECT_EQ(table.RowCount(host::QueryFilter::Where("SHED_ID", host::CompareOp::StartsWith, std::string("B"))), 1);
  EXPECT_THROW(table.Search(host::QueryFilter::Where("NOPE", host::CompareOp::Equal, std::int64_t{1})), Error);
}

TEST_F(AreaTableTest, RefusesTablesThatAreNotAreaTables) {
  std::vector<host::FieldDef> fields = AreaFields();
  fields.push_back(Field("NOTE", FieldType::Text, 10, 0, 0));
  EXPECT_THROW(engine::AreaTable("t", dir_.path().string(), fields), Error);
  EXPECT_THROW(engine::AreaTable("t", dir_.path().string(), {Field("SHED_ID", FieldType::Text, 18, 0, 0)}), Error);
}

}  // namespace
}  // namespace quaro::test
