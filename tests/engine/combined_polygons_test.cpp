// The multipolygon that stands for all no-data areas, read by the GDAL
// host's spatial query: units touching any part, even along a border only,
// are found in one query.

#include <gtest/gtest.h>

#include "engine/combined_polygons.h"
#include "host/gdal/gdal_workspace.h"
#include "host/memory/wkb_shapes.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

using host::FieldType;

TEST(CombinePolygons, OneQueryFindsEveryUnitMeetingAnyPart) {
  TempDir dir;
  host::gdal::GdalWorkspaceFactory factory;
  auto workspace = factory.OpenFromFile(dir.path().string());
  host::FieldDef oid;
  oid.name = "FID";
  oid.type = FieldType::ObjectId;
  host::FieldDef shape;
  shape.name = "Shape";
  shape.type = FieldType::Geometry;
  shape.geometryType = host::GeometryType::Polygon;
  host::FieldDef key;
  key.name = "UNIT";
  key.type = FieldType::Integer;
  key.precision = 6;
  host::FeatureClassPtr units = workspace->CreateFeatureClass("units", {oid, shape, key}, "Shape");
  {
    auto insert = units->Insert(true);
    host::Row row = units->CreateRowBuffer();
    for (int i = 0; i < 4; ++i) {
      row.SetShape(host::MakeRectangle(i * 20, 0, i * 20 + 10, 10));
      row.Set(2, std::int64_t{i + 1});
      insert->Insert(row);
    }
    insert->Flush();
  }
  // One square meets unit 1 along its east edge only; one lies inside unit 3.
  std::optional<host::Geometry> combined =
      engine::CombinePolygons({host::MakeRectangle(10, 2, 12, 4), host::MakeRectangle(42, 2, 44, 4)});
  ASSERT_TRUE(combined);
  std::vector<std::int64_t> found;
  for (auto cursor = units->Search(host::QueryFilter::Intersecting(*combined)); const host::Row* row = cursor->Next();) {
    found.push_back(std::get<std::int64_t>(row->Get(2)));
  }
  EXPECT_EQ(found, (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(combined->GetEnvelope(), (host::Envelope{10, 2, 44, 4}));
}

TEST(CombinePolygons, OtherKindsAreLeftToTheCaller) {
  EXPECT_FALSE(engine::CombinePolygons({host::MakeRectangle(0, 0, 1, 1), host::MakePoint(5, 5)}));
  ASSERT_TRUE(engine::CombinePolygons({}));
  EXPECT_TRUE(engine::CombinePolygons({})->IsEmpty());
}

}  // namespace
}  // namespace quaro::test
