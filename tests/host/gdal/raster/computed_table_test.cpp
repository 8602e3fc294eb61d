// The result tables that make their rows when read: the rows, filters and
// lookups a stored table gives, rows made only when asked for, and a table
// written to keeping every row it had.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gdal/raster/computed_table.h"
#include "host/memory/memory_table.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Row;
using host::Value;
using host::gdal::ComputedTable;

// Position 0 is the object id, 1 is Value and 2 is AREA; the row makers and checks below use these
// numbers.
std::vector<host::FieldDef> Fields() {
  std::vector<host::FieldDef> fields = {host::ObjectIdField()};
  for (const host::FieldDef& field : host::ToFieldDefs({{"Value", FieldType::Integer}, {"AREA", FieldType::Double}}))
    fields.push_back(field);
  return fields;
}

// Rows for object ids 2, 5 and 9: Value = 10 x id, AREA = id / 2.
struct Counted {
  // Counts the calls of the row maker below. That callback holds this object's address, so a
  // Counted must stay in place for as long as its table makes rows.
  int made = 0;
  std::shared_ptr<ComputedTable> table = std::make_shared<ComputedTable>(
      "TabulateArea", Fields(), std::vector<std::int64_t>{2, 5, 9}, [this](std::int64_t oid, Row& row) {
        ++made;
        row.Set(1, Value(oid * 10));
        row.Set(2, Value(oid / 2.0));
      });
};

std::vector<std::int64_t> Oids(host::ITable& table, const host::QueryFilter& filter = {}) {
  std::vector<std::int64_t> oids;
  for (auto cursor = table.Search(filter); const Row* row = cursor->Next();) {
    // The object id must read the same as a field value and as the row's own id.
    EXPECT_EQ(std::get<std::int64_t>(row->Get(0)), row->Oid());
    oids.push_back(row->Oid());
  }
  return oids;
}

TEST(ComputedTable, RowsAreMadeWhenReadAndReadAsAStoredTableReadsThem) {
  Counted counted;
  ComputedTable& table = *counted.table;
  EXPECT_EQ(counted.made, 0);
  EXPECT_EQ(table.FieldCount(), 3);
  EXPECT_EQ(table.FindField("area"), 2);
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(Oids(table), (std::vector<std::int64_t>{2, 5, 9}));
  // Counting the rows and then reading them all has called the maker once per row, no more.
  EXPECT_EQ(counted.made, 3);
  // Value is ten times the id, so 50 finds row 5; in the next check an AREA of 4.5 finds row 9.
  EXPECT_EQ(Oids(table, host::QueryFilter::Where("Value", host::CompareOp::Equal, Value(std::int64_t{50}))),
            (std::vector<std::int64_t>{5}));
  EXPECT_EQ(table.RowCount(host::QueryFilter::Where("AREA", host::CompareOp::Equal, Value(4.5))), 1);
  const Row row = table.GetRow(9);
  EXPECT_EQ(row.Oid(), 9);
  EXPECT_EQ(std::get<std::int64_t>(row.Get(1)), 90);
  EXPECT_DOUBLE_EQ(std::get<double>(row.Get(2)), 4.5);
  try {
    // The ids have gaps: 4 lies between 2 and 5 but belongs to no row. The message is matched from
    // its first character, so text may follow it.
    table.GetRow(4);
    FAIL() << "no error for a missing row";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).find("There is no row with the object id 4."), 0u) << error.what();
  }
  EXPECT_THROW(Oids(table, host::QueryFilter::Where("NOPE", host::CompareOp::Equal, Value(1.0))), Error);
}

// Adds a field, updates the computed rows and inserts a new one, then checks that old values and
// changes stand side by side.
TEST(ComputedTable, ATableWrittenToKeepsItsRowsAndTakesTheChanges) {
  Counted counted;
  ComputedTable& table = *counted.table;
  host::FieldDef added;
  added.name = "NOTE";
  added.type = FieldType::Text;
  added.length = 8;
  table.AddField(added);
  EXPECT_EQ(table.FieldCount(), 4);
  for (auto cursor = table.Update(); const Row* row = cursor->Next();) {
    // The cursor's row is const, so a copy takes the change. Position 3 is the NOTE field just
    // added.
    Row changed = *row;
    changed.Set(3, Value(std::string(row->Oid() == 5 ? "five" : "other")));
    cursor->UpdateRow(changed);
  }
  auto insert = table.Insert(false);
  Row fresh = table.CreateRowBuffer();
  fresh.Set(1, Value(std::int64_t{7}));
  const std::int64_t oid = insert->Insert(fresh);
  insert->Flush();
  // The new id must lie above the highest computed one, 9, so it cannot collide with an existing
  // row.
  EXPECT_GT(oid, 9);
  EXPECT_EQ(Oids(table), (std::vector<std::int64_t>{2, 5, 9, oid}));
  EXPECT_EQ(std::get<std::string>(table.GetRow(5).Get(3)), "five");
  // Row 2 still holds its computed 10 x 2 after the update, which set only NOTE.
  EXPECT_EQ(std::get<std::int64_t>(table.GetRow(2).Get(1)), 20);
  EXPECT_EQ(counted.made, 3);  // each row was made once, when the table was first written
}

TEST(ComputedTable, DenseRowsRunFromOneToTheCount) {
  // A count in place of an id list gives the ids 1 to 4 without gaps, so 0 and 5 are the nearest
  // ids that must throw.
  ComputedTable table("zones", Fields(), 4, [](std::int64_t oid, Row& row) { row.Set(1, Value(oid)); });
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(Oids(table), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(std::get<std::int64_t>(table.GetRow(4).Get(1)), 4);
  EXPECT_THROW(table.GetRow(0), Error);
  EXPECT_THROW(table.GetRow(5), Error);
}

}  // namespace
}  // namespace quaro::test
