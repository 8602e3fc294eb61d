// The zone features of a large shapefile read in slices on several threads
// give the zones, keys and polygons that one cursor gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/parallel_read.h"
#include "host/gdal/raster/zone_layer.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Above the count from which a shapefile is read in slices.
constexpr int kFeatures = 6000;

std::string Square(double x, double y, double size) {
  auto corner = [](double cx, double cy) { return std::to_string(cx) + " " + std::to_string(cy); };
  return corner(x, y) + "," + corner(x + size, y) + "," + corner(x + size, y + size) + "," + corner(x, y + size) +
         "," + corner(x, y);
}

// Squares in rows, keys repeating (a key of several features) and out of
// order; every 7th a multipolygon with a hole in its first part, every
// 11th without key, every 13th without shape.
fs::path WriteUnits(const TempDir& dir, bool textKeys) {
  std::vector<test::OgrFeatureSpec> features;
  for (int i = 0; i < kFeatures; ++i) {
    const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
    std::string wkt = "POLYGON ((" + Square(x, y, 8) + "))";
    if (i % 7 == 0)
      wkt = "MULTIPOLYGON (((" + Square(x, y, 4) + "),(" + Square(x + 1, y + 1, 1) + ")),((" + Square(x + 5, y + 5, 3) +
            ")))";
    if (i % 13 == 0) wkt.clear();
    const std::int64_t key = (i * 7919) % 4500;
    test::OgrValue value = textKeys ? test::OgrValue("unit " + std::to_string(key)) : test::OgrValue(key);
    if (i % 11 == 0) value = std::monostate{};
    features.push_back({wkt, {value}});
  }
  const fs::path path = dir / "units.shp";
  test::WriteOgrLayer(path, "ESRI Shapefile", "units", wkbPolygon, 0,
                      {{"KEY", textKeys ? OFTString : OFTInteger, textKeys ? 12 : 9}}, features);
  return path;
}

void ExpectSameLayer(const ZoneLayer& sliced, const ZoneLayer& read) {
  EXPECT_EQ(sliced.keys->values, read.keys->values);
  EXPECT_EQ(sliced.keys->texts, read.keys->texts);
  EXPECT_EQ(sliced.zonePolygons, read.zonePolygons);
  const tabulation::ZonePolygons& a = sliced.polygons;
  const tabulation::ZonePolygons& b = read.polygons;
  ASSERT_EQ(a.polygons.size(), b.polygons.size());
  for (std::size_t i = 0; i < a.polygons.size(); ++i) {
    SCOPED_TRACE("polygon " + std::to_string(i));
    EXPECT_EQ(a.polygons[i].zone, b.polygons[i].zone);
    EXPECT_EQ(a.polygons[i].firstRing, b.polygons[i].firstRing);
    EXPECT_EQ(a.polygons[i].minX, b.polygons[i].minX);
    EXPECT_EQ(a.polygons[i].maxY, b.polygons[i].maxY);
  }
  EXPECT_EQ(a.ringEnds, b.ringEnds);
  ASSERT_EQ(a.points.size(), b.points.size());
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) {
      ADD_FAILURE() << "point " << i << " differs";
      break;
    }
  }
}

TEST(ZoneLayerSlices, SlicesGiveWhatOneCursorGives) {
  struct Case {
    const char* name;
    bool textKeys;
    bool selected;
  };
  for (const Case& c : {Case{"number keys", false, false}, Case{"text keys", true, false},
                        Case{"a selection", false, true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FeatureDescription features;
    features.featureClass = OpenFeatureClass(WriteUnits(dir, c.textKeys).string());
    features.valueField = "KEY";
    if (c.selected) {
      features.selectedOnly = true;
      for (std::int64_t oid = kFeatures - 1; oid >= 0; oid -= 3) features.selection.push_back(oid);
    }
    tabulation::Grid grid;
    grid.originX = 0;
    grid.originY = 600;
    grid.cellWidth = grid.cellHeight = 2;
    grid.columns = 500;
    grid.rows = 300;

    // The slices are read indeed: the comparison would pass trivially if
    // the reader fell back to a cursor.
    int slices = 0;
    ASSERT_TRUE(ReadShapefileSlices(
        *features.featureClass, nullptr, 4, NoProgress(), "", [&](int count) { slices = count; },
        [](int, const Row&) {}));
    EXPECT_GT(slices, 1);

    const ZoneLayer read = LoadZoneLayer(features, grid, NoProgress());
    const ZoneLayer sliced = LoadZoneLayer(features, grid, NoProgress(), 4, ReadShapefileSlices);
    EXPECT_GT(read.keys->Count(), 1000u);
    ExpectSameLayer(sliced, read);
  }
}

}  // namespace
}  // namespace quaro::host::gdal
