// Class areas per zone against GDAL's rasterizer plus plain counting, cell
// for cell, on fixtures built to hit the rasterizing rules' corners, with
// windows from whole blocks down to single rows. Where units overlap, each
// unit's cells are those GDAL burns for it alone; units that share only a
// border on the cells' centre line get what GDAL burns for all of them at
// once (the border's cells to the later unit, as before).

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

// Zone row id -> class value -> cells; class -1 holds the no-data cells.
using CountMap = std::map<std::int64_t, std::map<std::int64_t, std::uint64_t>>;

struct Case {
  const char* name;
  std::vector<TestFeature> features;
};

std::string Square(double x0, double y0, double x1, double y1) {
  auto p = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
  return "(" + p(x0, y0) + "," + p(x1, y0) + "," + p(x1, y1) + "," + p(x0, y1) + "," + p(x0, y0) + ")";
}

// A star-shaped ring with jagged radii, deterministic.
std::string Star(double cx, double cy, double radius, int points, unsigned seed) {
  std::string ring = "(";
  std::string first;
  for (int i = 0; i < points; ++i) {
    seed = seed * 1103515245u + 12345u;
    double r = radius * (0.45 + 0.55 * ((seed >> 8) % 1000) / 1000.0);
    double angle = 2 * M_PI * i / points;
    std::string p = std::to_string(cx + r * std::cos(angle)) + " " + std::to_string(cy + r * std::sin(angle));
    if (i == 0) first = p;
    ring += p + ",";
  }
  return ring + first + ")";
}

std::vector<Case> Cases() {
  return {
      {"HolesAndMultipolygons",
       {{Value(std::int64_t{5}), "POLYGON(" + Square(1004, 1950, 1030, 1990) + "," + Square(1010, 1960, 1020, 1980) + ")"},
        {Value(std::int64_t{9}),
         "MULTIPOLYGON((" + Square(1040, 1945, 1050, 1955) + "),(" + Square(1060, 1980, 1075, 1995) + "))"}}},
      {"SeveralPolygonsPerUnit",
       {{Value(std::int64_t{3}), "POLYGON(" + Square(1002.5, 1942.3, 1013.1, 1957.7) + ")"},
        {Value(std::int64_t{7}), "POLYGON(" + Square(1020, 1960, 1050, 1990) + ")"},
        {Value(std::int64_t{3}), "POLYGON(" + Square(1055.2, 1961.9, 1071.7, 1998.4) + ")"}}},
      {"TouchingAlongCellCentres",
       {{Value(std::int64_t{1}), "POLYGON(" + Square(1001, 1941, 1041, 1971) + ")"},
        {Value(std::int64_t{2}), "POLYGON(" + Square(1041, 1941, 1079, 1999) + ")"},
        {Value(std::int64_t{3}), "POLYGON(" + Square(1001, 1971, 1041, 1999) + ")"}}},
      {"OverlappingUnitsEachCountTheirOwnCells",
       {{Value(std::int64_t{4}), "POLYGON(" + Square(1003, 1943, 1060, 1995) + ")"},
        {Value(std::int64_t{2}), "POLYGON(" + Square(1020, 1950, 1040, 1980) + ")"},
        {Value(std::int64_t{4}), "POLYGON(" + Square(1030, 1960, 1070, 1970) + ")"}}},
      {"EdgesAndVerticesOnCellCentres",
       {{Value(std::int64_t{1}), "POLYGON((1021 1999,1041 1979,1021 1959,1001 1979,1021 1999))"},
        {Value(std::int64_t{2}), "POLYGON((1045 1989,1075 1989,1051 1969,1045 1989))"},
        {Value(std::int64_t{3}), "POLYGON((1045 1941,1079 1941,1079 1965,1063 1951,1045 1965,1045 1941))"},
        {Value(std::int64_t{4}), "POLYGON((1001 1941,1001 1957,1017 1941,1001 1941))"}}},
      {"UnitsOutsideTheGrid",
       {{Value(std::int64_t{8}), "POLYGON(" + Square(2000, 2000, 2010, 2010) + ")"},
        {Value(std::int64_t{6}), "POLYGON(" + Square(990, 1930, 1015, 1955) + ")"},
        {Value(std::int64_t{1}), "POLYGON(" + Square(1070, 1990, 1095, 2015) + ")"}}},
      {"JaggedOverlappingStars",
       {{Value(std::int64_t{1}), "POLYGON(" + Star(1020.3, 1970.1, 19.7, 180, 1) + ")"},
        {Value(std::int64_t{2}), "POLYGON(" + Star(1052.9, 1962.4, 17.1, 97, 2) + ")"},
        {Value(std::int64_t{3}), "POLYGON(" + Star(1040.0, 1985.0, 11.3, 61, 3) + "," + Star(1040.0, 1985.0, 4.1, 23, 4) + ")"},
        {Value(std::int64_t{1}),
         "MULTIPOLYGON((" + Star(1065.5, 1955.5, 9.0, 70, 5) + "),(" + Star(1070.5, 1950.5, 9.0, 70, 6) + "))"},
        {Value(std::int64_t{4}), "POLYGON(" + Star(1079.0, 1941.0, 14.0, 120, 7) + ")"}}},
  };
}

struct Config {
  const char* name;
  int threads, rows, columns;
};

const Config kConfigs[] = {
    {"WholeBlocks", 1, 0, 0},
    {"BlockWindowsFourThreads", 4, 16, 16},
    {"TinyWindows", 3, 3, 5},
    {"SingleRowWindows", 2, 1, 7},
    // More threads than most machines have CPUs, on windows of six cells:
    // workers open, read and hand over counts at once, all the time.
    {"SixteenThreadsTinyWindows", 16, 2, 3},
};

// Row id of each key: its rank among the distinct keys.
std::map<std::int64_t, std::int64_t> RowIds(const std::vector<TestFeature>& features) {
  std::set<std::int64_t> keys;
  for (const auto& f : features) keys.insert(std::get<std::int64_t>(f.key));
  std::map<std::int64_t, std::int64_t> ids;
  for (std::int64_t key : keys) ids[key] = static_cast<std::int64_t>(ids.size()) + 1;
  return ids;
}

// The row ids of the keys whose polygons overlap another key's, by OGR:
// the intersection of the two keys' unions has an area.
std::vector<std::int64_t> OverlappingRows(const Case& c) {
  std::map<std::int64_t, OGRGeometryH> unions;
  for (const auto& f : c.features) {
    OGRGeometryH shape = nullptr;
    char* text = const_cast<char*>(f.wkt.c_str());
    OGR_G_CreateFromWkt(&text, nullptr, &shape);
    OGRGeometryH valid = OGR_G_MakeValid(shape);  // a multipolygon's parts may overlap
    OGR_G_DestroyGeometry(shape);
    shape = valid;
    OGRGeometryH& held = unions[std::get<std::int64_t>(f.key)];
    if (!held) {
      held = shape;
      continue;
    }
    OGRGeometryH both = OGR_G_Union(held, shape);
    OGR_G_DestroyGeometry(held);
    OGR_G_DestroyGeometry(shape);
    held = both;
  }
  std::set<std::int64_t> keys;
  for (auto a = unions.begin(); a != unions.end(); ++a)
    for (auto b = std::next(a); b != unions.end(); ++b) {
      OGRGeometryH common = OGR_G_Intersection(a->second, b->second);
      if (common && OGR_G_GetDimension(common) == 2 && OGR_G_Area(common) > 0) keys.insert({a->first, b->first});
      if (common) OGR_G_DestroyGeometry(common);
    }
  for (auto& [key, shape] : unions) OGR_G_DestroyGeometry(shape);
  std::vector<std::int64_t> rows;
  const auto ids = RowIds(c.features);
  for (std::int64_t key : keys) rows.push_back(ids.at(key));
  return rows;
}

// each: every key's cells burned alone (the units overlap); else all burned
// at once, a border cell that two units share going to the later one.
CountMap Expected(const TestGrid& grid, const Case& c, const std::vector<double>& classes, std::optional<double> noData,
                  bool each) {
  auto ids = RowIds(c.features);
  std::vector<std::pair<std::string, std::uint32_t>> shapes;
  for (const auto& f : c.features)
    shapes.emplace_back(f.wkt, static_cast<std::uint32_t>(ids[std::get<std::int64_t>(f.key)]));
  CountMap expected;
  const auto burned = each ? CountBurnedEach(grid, shapes, classes, noData) : CountBurned(GdalBurn(grid, shapes), classes, noData);
  for (const auto& [zone, counts] : burned) {
    for (const auto& [value, cells] : counts.classes) expected[zone][value] = cells;
    if (counts.noData) expected[zone][-1] = counts.noData;
  }
  return expected;
}

CountMap Actual(const host::TabulationResult& result, double cellArea, const std::map<std::int64_t, std::int64_t>& ids) {
  CountMap actual;
  std::map<std::int64_t, std::int64_t> keyOfRow;
  for (const auto& [key, id] : ids) keyOfRow[id] = key;
  if (result.table) {
    auto cursor = result.table->Search();
    for (const host::Row* row = cursor->Next(); row; row = cursor->Next()) {
      // field 1 is the key of the zone with this row id
      auto key = keyOfRow.find(row->Oid());
      EXPECT_NE(key, keyOfRow.end());
      if (key != keyOfRow.end()) {
        EXPECT_EQ(std::get<std::int64_t>(row->Get(1)), key->second);
      }
      for (int f = 2; f < result.table->FieldCount(); ++f) {
        double area = std::get<double>(row->Get(f));
        if (area == 0) continue;
        std::int64_t value = std::stoll(result.table->Field(f).name.substr(6));
        actual[row->Oid()][value] = static_cast<std::uint64_t>(std::llround(area / cellArea));
      }
    }
  }
  for (const auto& [zone, cells] : result.noDataCells) actual[zone][-1] = static_cast<std::uint64_t>(cells);
  return actual;
}

host::FeatureDescription Units(const Case& c) {
  host::FeatureDescription features;
  features.featureClass = MakeUnits(c.features, FieldType::Integer);
  features.valueField = "UNIT";
  return features;
}

class TabulationOracle : public ::testing::TestWithParam<std::tuple<Case, Config>> {};

TEST_P(TabulationOracle, ZoneClassCellsMatchGdalRasterizeAndPlainCounting) {
  const auto& [c, config] = GetParam();
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = PatchyClasses(grid);
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());

  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {config.threads, config.rows, config.columns});
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  auto zones = analysis->FeaturesToRaster(Units(c), dir.path().string(),
                                          "tmpZone", host::NoProgress());
  auto result = analysis->TabulateAreaWithNoData(*zones, "Value", *classes, host::NoProgress());

  const std::vector<std::int64_t> overlapping = OverlappingRows(c);
  CountMap expected = Expected(grid, c, cells, 0.0, !overlapping.empty());
  EXPECT_EQ(Actual(result, 4.0, RowIds(c.features)), expected);
  EXPECT_EQ(result.zonesOverlapping, overlapping);

  // One field per class found in any tabulated zone, "VALUE_" and the value.
  std::set<std::string> expectedFields, actualFields;
  for (const auto& [zone, counts] : expected)
    for (const auto& [value, n] : counts)
      if (value >= 0) expectedFields.insert("VALUE_" + std::to_string(value));
  if (result.table)
    for (int f = 2; f < result.table->FieldCount(); ++f) actualFields.insert(result.table->Field(f).name);
  EXPECT_EQ(actualFields, expectedFields);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TabulationOracle, ::testing::Combine(::testing::ValuesIn(Cases()), ::testing::ValuesIn(kConfigs)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Class rasters that aren't bytes take the general counting path.
TEST(TabulationOracleTypes, SixteenBitClassesWithNoDataMatchTheOracle) {
  TestGrid grid;
  TempDir dir;
  std::vector<double> cells = PatchyClasses(grid);
  for (double& v : cells) v = v == 0 ? 65535 : v * 37;  // values past 255, no data 65535
  WriteClassRaster((dir / "lc16.tif").string(), grid, cells, 65535.0, GDT_UInt16);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc16.tif").string());
  const Case c = Cases()[6];
  for (const Config& config : kConfigs) {
    RecordingWorkspaces workspaces;
    auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {config.threads, config.rows, config.columns});
    analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
    auto zones = analysis->FeaturesToRaster(Units(c), dir.path().string(),
                                            "tmpZone", host::NoProgress());
    auto result = analysis->TabulateAreaWithNoData(*zones, "Value", *classes, host::NoProgress());
    EXPECT_EQ(Actual(result, 4.0, RowIds(c.features)), Expected(grid, c, cells, 65535.0, true)) << config.name;
  }
}

}  // namespace
}  // namespace quaro::test

namespace quaro::test {
namespace {

// More zones than a window has slots for: the window is cut until each
// piece fits, and the counts still match.
TEST(TabulationOracleSlots, WindowsWithMoreZonesThanSlotsAreCutAndStillMatch) {
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = PatchyClasses(grid);
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte);
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());
  Case many{"Many", {}};
  unsigned seed = 99;
  // The squares overlap; their corners stay off the cells' centre lines,
  // where two of them would share a border cell.
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double x = 1000.003 + (seed >> 8) % 7900 / 100.0, y = 1940.003 + (seed >> 4) % 5900 / 100.0;
    many.features.push_back({Value(std::int64_t{i}), "POLYGON(" + Square(x, y, x + 1.3, y + 1.1) + ")"});
  }
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {2, 0, 0});
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  auto zones = analysis->FeaturesToRaster(Units(many), dir.path().string(), "tmpZone", host::NoProgress());
  auto result = analysis->TabulateAreaWithNoData(*zones, "Value", *classes, host::NoProgress());
  EXPECT_EQ(Actual(result, 4.0, RowIds(many.features)), Expected(grid, many, cells, 0.0, true));
}

}  // namespace
}  // namespace quaro::test
