/*
 * Checks a table held in memory: field lookup, filtered searches, update and insert cursors, and
 * the conversion of values on their way in. The fixture's three rows get the object ids 1 to 3 in
 * the order they are added. The tests act through a cursor and then look at the table itself,
 * where a buffered insert shows only once it is flushed or its cursor ends.
 */
#include "host/memory/memory_table.h"

#include <gtest/gtest.h>

#include <optional>

namespace quaro::host {
namespace {

class MemoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_->AddRow({std::int64_t{1}, "Oak", 2.5});
    table_->AddRow({std::int64_t{2}, "Elm", 7.0});
    table_->AddRow({std::int64_t{3}, "Oakley", Value{}});
  }

  std::vector<std::int64_t> SearchOids(const QueryFilter& filter) {
    std::vector<std::int64_t> oids;
    auto cursor = table_->Search(filter);
    while (const Row* row = cursor->Next()) oids.push_back(row->Oid());
    return oids;
  }

  // With the object id in front the indexes are OID 0, ID 1, NAME 2 and AREA 3; the tests below
  // set and read values by them.
  MemoryTablePtr table_ =
      MakeTable("parcels", {{"ID", FieldType::Integer}, {"NAME", FieldType::Text}, {"AREA", FieldType::Double}});
};

TEST_F(MemoryTableTest, PutsObjectIdFirstAndFindsFieldsExactThenWithoutCase) {
  ASSERT_EQ(table_->FieldCount(), 4);
  EXPECT_EQ(table_->Field(0).name, "OID");
  EXPECT_EQ(table_->Field(0).type, FieldType::ObjectId);
  EXPECT_EQ(table_->FindField("name"), 2);
  EXPECT_EQ(table_->FindField("NOPE"), -1);

  auto mixed = std::make_shared<MemoryTable>("t", ToFieldDefs({{"Key", FieldType::Text}, {"KEY", FieldType::Text}}));
  // Key is at 1 and KEY at 2. An exact match wins even over an earlier field; key matches neither
  // exactly and takes the first that fits without case.
  EXPECT_EQ(mixed->FindField("KEY"), 2);
  EXPECT_EQ(mixed->FindField("key"), 1);
  EXPECT_EQ(table_->GetRow(2).Get(0), Value{std::int64_t{2}});
}

TEST_F(MemoryTableTest, SearchAppliesEveryConditionAndCountAgrees) {
  QueryFilter filter = QueryFilter::Where("NAME", CompareOp::StartsWith, std::string("Oak"));
  EXPECT_EQ(SearchOids(filter), (std::vector<std::int64_t>{1, 3}));
  // Row 3 also starts with Oak, but its AREA is null, and a null is not less than 5.
  filter.attributes.push_back({"AREA", CompareOp::Less, std::int64_t{5}});
  EXPECT_EQ(SearchOids(filter), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(table_->RowCount(filter), 1);
  // The null AREA of row 3 passes NotEqual only.
  EXPECT_EQ(SearchOids(QueryFilter::Where("AREA", CompareOp::NotEqual, 7.0)), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(table_->RowCount(), 3);
}

TEST_F(MemoryTableTest, FilterOnMissingFieldFailsWhenCursorOpens) {
  auto filter = QueryFilter::Where("MISSING", CompareOp::Equal, std::int64_t{1});
  // The field is looked up as the cursor is made, so the error comes here and not at the first
  // Next.
  EXPECT_THROW(table_->Search(filter), Error);
  EXPECT_THROW(table_->Update(filter), Error);
  EXPECT_THROW(table_->RowCount(filter), Error);
}

TEST_F(MemoryTableTest, SpatialFilterOnTableIsRefused) {
  Geometry box({1}, Envelope{0, 0, 1, 1});
  EXPECT_THROW(table_->RowCount(QueryFilter::Intersecting(box)), Error);
}

TEST_F(MemoryTableTest, UpdateCursorWritesBackAndDeletesWhileWalking) {
  auto cursor = table_->Update();
  while (const Row* row = cursor->Next()) {
    if (row->Oid() == 2) {
      // Deleting must not upset the walk: row 3 still comes next and gets its update.
      cursor->DeleteRow();
      EXPECT_THROW(cursor->UpdateRow(*row), Error) << "a deleted row is no longer current";
    } else {
      Row changed = *row;
      changed.Set(3, std::int64_t{10});
      changed.Set(0, std::int64_t{99});  // the object id is not the caller's to change
      cursor->UpdateRow(changed);
    }
  }
  EXPECT_EQ(table_->Oids(), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(table_->GetRow(3).Get(3), Value{10.0});  // converted to the double field's type
  EXPECT_EQ(table_->GetRow(3).Get(0), Value{std::int64_t{3}});
  EXPECT_THROW(table_->GetRow(2), Error);
}

TEST_F(MemoryTableTest, BufferedInsertHoldsRowsUntilFlushOrEnd) {
  {
    auto cursor = table_->Insert(true);
    Row row = table_->CreateRowBuffer();
    row.Set(2, std::string("Ash"));
    // The id is handed out at once, although the row is not yet in the table.
    EXPECT_EQ(cursor->Insert(row), 4);
    EXPECT_EQ(table_->RowCount(), 3);
    cursor->Flush();
    EXPECT_EQ(table_->RowCount(), 4);
    EXPECT_EQ(cursor->Insert(row), 5);
    EXPECT_EQ(table_->RowCount(), 4);
  }
  EXPECT_EQ(table_->RowCount(), 5);
  // One flush was asked for; the other came from the cursor ending with row 5 still held.
  EXPECT_EQ(table_->BufferedFlushes(), 2);

  auto direct = table_->Insert(false);
  direct->Insert(table_->CreateRowBuffer());
  EXPECT_EQ(table_->RowCount(), 6);
  EXPECT_EQ(table_->BufferedFlushes(), 2);
}

TEST_F(MemoryTableTest, ValuesAreConvertedToFieldTypesAndBadOnesChangeNothing) {
  std::int64_t oid = table_->AddRow({std::string(" 12 "), std::int64_t{5}, std::string("2.25")});
  Row row = table_->GetRow(oid);
  EXPECT_EQ(row.Get(1), Value{std::int64_t{12}});
  EXPECT_EQ(row.Get(2), Value{std::string("5")});
  EXPECT_EQ(row.Get(3), Value{2.25});
  // One value for three fields is accepted; four, at the end of this test, are too many.
  EXPECT_EQ(table_->AddRow({2.5}), oid + 1);
  EXPECT_EQ(table_->GetRow(oid + 1).Get(1), Value{std::int64_t{2}});  // halves go to even

  EXPECT_THROW(table_->AddRow({std::string("twelve")}), Error);
  auto cursor = table_->Insert(true);
  Row bad = table_->CreateRowBuffer();
  bad.Set(3, std::string("wide"));
  EXPECT_THROW(cursor->Insert(bad), Error);
  // Ending the cursor writes what it holds. Had the bad row been kept, the count would be 6
  // instead of the 3 + 2 rows added so far.
  cursor.reset();
  EXPECT_EQ(table_->RowCount(), 5);
  EXPECT_THROW(table_->AddRow({Value{}, Value{}, Value{}, Value{}}), Error);
}

TEST_F(MemoryTableTest, AddFieldExtendsRowsWithNullAndRefusesDuplicates) {
  FieldDef field;
  field.name = "Pct";
  field.type = FieldType::Double;
  table_->AddField(field);
  ASSERT_EQ(table_->FieldCount(), 5);
  EXPECT_TRUE(IsNull(table_->GetRow(1).Get(4)));
  EXPECT_EQ(table_->GetRow(1).Get(2), Value{std::string("Oak")});

  field.name = "pct";
  EXPECT_THROW(table_->AddField(field), Error);
  EXPECT_EQ(table_->FieldCount(), 5);
  // A buffer made before the new field still inserts.
  Row shortRow(4);
  shortRow.Set(2, std::string("Fir"));
  std::int64_t oid = table_->Insert(false)->Insert(shortRow);
  EXPECT_TRUE(IsNull(table_->GetRow(oid).Get(4)));
}

}  // namespace
}  // namespace quaro::host
