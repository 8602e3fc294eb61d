/*
 * Checks a feature layer held in memory, its class, its selection and the shapes it is fed with.
 * The fixture fills one layer with four squares; the tests select, walk or change them through
 * filters and cursors, then compare object ids. The selection belongs to the layer, while rows and
 * fields belong to the class, so a change made through a selection cursor shows up in queries on
 * the class.
 */
#include "host/memory/memory_feature_layer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/memory/wkb_shapes.h"

namespace quaro::host {
namespace {

// Four unit squares in a row along x: oids 1..4, KIND a, b, a, b.
class MemoryFeatureLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Square i covers x from 10i to 10i + 5, so the last one ends at 35 and a gap of 5 separates
    // neighbours. SHED_ID is i + 1, the same number as the object id.
    const char* kinds[] = {"a", "b", "a", "b"};
    for (int i = 0; i < 4; ++i)
      layer_->AddFeature(MakeRectangle(i * 10, 0, i * 10 + 5, 5), {std::int64_t{i + 1}, std::string(kinds[i])});
  }

  static QueryFilter KindIs(const char* kind) { return QueryFilter::Where("KIND", CompareOp::Equal, std::string(kind)); }

  std::vector<std::int64_t> Walk(ICursor& cursor) {
    std::vector<std::int64_t> oids;
    while (const Row* row = cursor.Next()) oids.push_back(row->Oid());
    return oids;
  }

  MemoryFeatureLayerPtr layer_ = MakePolygonLayer("sheds", {{"SHED_ID", FieldType::Integer}, {"KIND", FieldType::Text}});
};

TEST_F(MemoryFeatureLayerTest, ClassHasObjectIdShapeThenAttributesAndExtentOfShapes) {
  auto featureClass = layer_->FeatureClass();
  ASSERT_EQ(featureClass->FieldCount(), 4);
  EXPECT_EQ(featureClass->Field(0).type, FieldType::ObjectId);
  EXPECT_EQ(featureClass->Field(1).name, "Shape");
  EXPECT_EQ(featureClass->Field(1).type, FieldType::Geometry);
  EXPECT_EQ(featureClass->Field(1).geometryType, GeometryType::Polygon);
  EXPECT_EQ(featureClass->ShapeType(), GeometryType::Polygon);
  EXPECT_EQ(layer_->Name(), "sheds");
  EXPECT_EQ(layer_->Extent(), (Envelope{0, 0, 35, 5}));
  EXPECT_EQ(featureClass->GetRow(2).Get(2), Value{std::int64_t{2}});
}

// Each step works on the result of the one before: {1, 3}, with 4 added, cut down to ids from 3
// on, then less the b squares 2 and 4, which leaves 3.
TEST_F(MemoryFeatureLayerTest, SelectionMethodsCombineWithCurrentSelection) {
  layer_->Select(KindIs("a"), SelectionMethod::New);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{1, 3}));
  layer_->Select(QueryFilter::Where("SHED_ID", CompareOp::Equal, std::int64_t{4}), SelectionMethod::Add);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{1, 3, 4}));
  layer_->Select(QueryFilter::Where("SHED_ID", CompareOp::GreaterOrEqual, std::int64_t{3}), SelectionMethod::And);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{3, 4}));
  layer_->Select(KindIs("b"), SelectionMethod::Subtract);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{3}));
  layer_->Select(KindIs("none"), SelectionMethod::New);
  EXPECT_EQ(layer_->SelectionCount(), 0);
}

TEST_F(MemoryFeatureLayerTest, SpatialSelectionUsesEnvelopesAndCombinesWithAttributes) {
  // Touches squares 2 and 3 (x 10..15 and 20..25).
  QueryFilter filter = QueryFilter::Intersecting(MakeRectangle(12, 1, 21, 2));
  layer_->Select(filter, SelectionMethod::New);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{2, 3}));
  filter.attributes.push_back({"KIND", CompareOp::Equal, std::string("b")});
  layer_->Select(filter, SelectionMethod::New);
  EXPECT_EQ(layer_->SelectedOids(), (std::vector<std::int64_t>{2}));
  // This box lies between squares 1 and 2 in x (5 to 10) and above the row in y, so it meets
  // nothing.
  EXPECT_EQ(layer_->FeatureClass()->FeatureCount(QueryFilter::Intersecting(MakeRectangle(6, 6, 9, 9))), 0);
}

TEST_F(MemoryFeatureLayerTest, SelectionCursorsSeeOnlySelectedFeaturesThatPassTheFilter) {
  layer_->SetSelection({4, 1, 2});
  auto search = layer_->SearchSelection();
  // The ids were given as 4, 1, 2, but the cursor walks them in ascending order.
  EXPECT_EQ(Walk(*search), (std::vector<std::int64_t>{1, 2, 4}));
  auto filtered = layer_->SearchSelection(KindIs("b"));
  EXPECT_EQ(Walk(*filtered), (std::vector<std::int64_t>{2, 4}));

  auto update = layer_->UpdateSelection(KindIs("b"));
  while (const Row* row = update->Next()) {
    // Rows from the cursor are read-only, so the change goes into a copy. Row 2 stops matching
    // KIND = b once written, yet the walk must still reach 4.
    Row changed = *row;
    // Index 3 is KIND, after the object id, the shape and SHED_ID.
    changed.Set(3, std::string("c"));
    update->UpdateRow(changed);
  }
  EXPECT_EQ(layer_->FeatureClass()->RowCount(KindIs("c")), 2);
  EXPECT_EQ(layer_->FeatureClass()->RowCount(KindIs("a")), 2);  // 3 was not selected
}

TEST_F(MemoryFeatureLayerTest, InvalidLayerHasNoClassAndItsSelectionWorkFails) {
  layer_->SetValid(false);
  EXPECT_FALSE(layer_->Valid());
  EXPECT_EQ(layer_->FeatureClass(), nullptr);
  EXPECT_TRUE(layer_->Extent().IsEmpty());
  EXPECT_THROW(layer_->Select(KindIs("a"), SelectionMethod::New), Error);
  EXPECT_THROW(layer_->SearchSelection(), Error);
}

TEST_F(MemoryFeatureLayerTest, NewClassDropsSelection) {
  layer_->SetSelection({1});
  // The class is called other, but the layer keeps its own name.
  layer_->SetFeatureClass(MakeFeatureClass("other", GeometryType::Polygon, {}));
  EXPECT_EQ(layer_->SelectionCount(), 0);
  EXPECT_EQ(layer_->Name(), "sheds");
}

TEST_F(MemoryFeatureLayerTest, AliasIsLayersThenFieldsThenName) {
  FieldDef field;
  field.name = "TotAcres";
  field.alias = "Total acres";
  field.type = FieldType::Double;
  layer_->FeatureClass()->AddField(field);
  EXPECT_EQ(layer_->FieldAlias("TotAcres"), "Total acres");
  EXPECT_EQ(layer_->FieldAlias("KIND"), "KIND");
  layer_->SetFieldAlias("KIND", "Kind of shed");
  EXPECT_EQ(layer_->FieldAlias("KIND"), "Kind of shed");
  // Aliases belong to the layer, not to the class.
  MemoryFeatureLayer second(layer_->FeatureClass(), "second");
  EXPECT_EQ(second.FieldAlias("KIND"), "KIND");
}

TEST(WkbShapesTest, RectangleIsClosedLittleEndianPolygon) {
  Geometry rectangle = MakeRectangle(1, 2, 3, 4);
  const auto& wkb = rectangle.Wkb();
  // Byte order, geometry type, ring count and point count, then five points of two doubles: 13 +
  // 80 = 93 bytes. That puts the point count at byte 9 and the coordinates at 13.
  ASSERT_EQ(wkb.size(), 1u + 4 + 4 + 4 + 5 * 16);
  EXPECT_EQ(wkb[0], 1);
  EXPECT_EQ(wkb[1], 3);  // polygon
  EXPECT_EQ(wkb[9], 5);  // points in the ring
  auto coordinate = [&](std::size_t index) {
    double value;
    // Copied out because the doubles start at odd offsets. Index 8 is x of the fifth point, at
    // byte 13 + 64 = 77.
    std::memcpy(&value, wkb.data() + 13 + index * 8, 8);
    return value;
  };
  EXPECT_EQ(coordinate(0), 1);
  EXPECT_EQ(coordinate(1), 2);
  EXPECT_EQ(coordinate(8), coordinate(0));  // last point repeats the first
  EXPECT_EQ(coordinate(9), coordinate(1));
  EXPECT_EQ(rectangle.GetEnvelope(), (Envelope{1, 2, 3, 4}));
  EXPECT_THROW(MakePolygon({{0, 0}, {1, 1}}), Error);
}

}  // namespace
}  // namespace quaro::host
