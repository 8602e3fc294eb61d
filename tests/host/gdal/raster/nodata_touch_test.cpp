// Which units meet a no-data cell, against GEOS: a unit touches when its
// polygon intersects the closed square of a no-data cell (corners placed
// from the geotransform as GDAL places them). Fixtures put borders exactly
// on cell edges and corners, holes around no-data cells, parts off the
// grid, and windows down to single rows.

#include <gdal.h>
#include <gtest/gtest.h>

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "fake_workspaces.h"
#include "host/gdal/raster/gdal_raster.h"
#include "raster_oracle.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

using host::FieldType;
using host::Value;

// The oracle: GEOS intersects of each unit with each no-data cell square.
class GeosOracle {
 public:
  GeosOracle() : context_(GEOS_init_r()) {}
  ~GeosOracle() { GEOS_finish_r(context_); }
  GeosOracle(const GeosOracle&) = delete;
  GeosOracle& operator=(const GeosOracle&) = delete;

  bool Touches(const std::string& wkt, const TestGrid& grid, const std::vector<double>& cells,
               std::optional<double> noData) {
    Geom unit = Read(wkt);
    for (int r = 0; r < grid.rows; ++r)
      for (int c = 0; c < grid.columns; ++c) {
        const double value = cells[static_cast<std::size_t>(r) * grid.columns + c];
        if (!noData || !(value == *noData || (std::isnan(value) && std::isnan(*noData)))) continue;
        const double west = grid.originX + c * grid.cell, east = grid.originX + (c + 1) * grid.cell;
        const double north = grid.originY + r * -grid.cell, south = grid.originY + (r + 1) * -grid.cell;
        auto p = [](double x, double y) {
          char text[64];
          std::snprintf(text, sizeof text, "%.17g %.17g", x, y);
          return std::string(text);
        };
        Geom square = Read("POLYGON((" + p(west, south) + "," + p(east, south) + "," + p(east, north) + "," +
                           p(west, north) + "," + p(west, south) + "))");
        if (GEOSIntersects_r(context_, unit.get(), square.get()) == 1) return true;
      }
    return false;
  }

 private:
  struct Destroy {
    GEOSContextHandle_t context;
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(context, g); }
  };
  using Geom = std::unique_ptr<GEOSGeometry, Destroy>;
  Geom Read(const std::string& wkt) {
    std::unique_ptr<GEOSWKTReader, void (*)(GEOSWKTReader*)> reader(GEOSWKTReader_create_r(context_), nullptr);
    GEOSGeometry* g = GEOSWKTReader_read_r(context_, reader.get(), wkt.c_str());
    GEOSWKTReader_destroy_r(context_, reader.release());
    EXPECT_NE(g, nullptr) << wkt;
    return Geom(g, Destroy{context_});
  }
  GEOSContextHandle_t context_;
};

std::string Box(double x0, double y0, double x1, double y1) {
  auto p = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
  return "(" + p(x0, y0) + "," + p(x1, y0) + "," + p(x1, y1) + "," + p(x0, y1) + "," + p(x0, y0) + ")";
}

// A star-shaped ring with jagged radii, deterministic.
std::string Star(double cx, double cy, double radius, int points, unsigned seed) {
  std::string ring = "(", first;
  for (int i = 0; i < points; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double r = radius * (0.45 + 0.55 * ((seed >> 8) % 1000) / 1000.0), angle = 2 * M_PI * i / points;
    std::string p = std::to_string(cx + r * std::cos(angle)) + " " + std::to_string(cy + r * std::sin(angle));
    if (i == 0) first = p;
    ring += p + ",";
  }
  return ring + first + ")";
}

// Grid: 40 x 30 cells of 2 m from (1000, 2000). No data in cell (10, 5),
// i.e. [1020, 1022] x [1988, 1990], in the block of columns 20-22 by rows
// 12-14, i.e. [1040, 1046] x [1970, 1976], and in the corner cell (0, 0).
std::vector<double> SparseNoData(const TestGrid& grid, double classValue, double noData) {
  std::vector<double> cells(static_cast<std::size_t>(grid.columns) * grid.rows, classValue);
  auto set = [&](int c, int r) { cells[static_cast<std::size_t>(r) * grid.columns + c] = noData; };
  set(10, 5);
  for (int r = 12; r <= 14; ++r)
    for (int c = 20; c <= 22; ++c) set(c, r);
  set(0, 0);
  return cells;
}

struct Unit {
  const char* name;
  std::string wkt;
  bool touches;  // stated by hand; the oracle must agree
};

std::vector<Unit> BorderUnits() {
  return {
      {"SharesTheWestEdge", "POLYGON(" + Box(1016, 1988, 1020, 1990) + ")", true},
      {"SharesPartOfTheTopEdge", "POLYGON(" + Box(1021, 1990, 1030, 1994) + ")", true},
      {"SharesOnlyTheSouthWestCorner", "POLYGON(" + Box(1014, 1984, 1020, 1988) + ")", true},
      {"StopsJustShortOfTheEdge", "POLYGON(" + Box(1014, 1984, 1019.999, 1990) + ")", false},
      {"DiagonalThroughTheNorthEastCorner", "POLYGON((1020 1992,1024 1988,1026 1994,1020 1992))", true},
      {"DiagonalJustPastTheCorner", "POLYGON((1020.001 1992,1024.001 1988,1026 1994,1020.001 1992))", false},
      {"InsideTheCellWithoutItsCentre", "POLYGON((1020.2 1988.2,1020.6 1988.2,1020.2 1988.6,1020.2 1988.2))", true},
      {"HoleAroundTheCell", "POLYGON(" + Box(1012, 1980, 1030, 1998) + "," + Box(1018, 1986, 1024, 1992) + ")", false},
      {"HoleExactlyTheCell", "POLYGON(" + Box(1012, 1980, 1030, 1998) + "," + Box(1020, 1988, 1022, 1990) + ")", true},
      {"CoversTheBlockFarFromItsBorder", "POLYGON(" + Box(1032, 1960, 1056, 1986) + ")", true},
      {"RingAroundTheBlockWithAHole",
       "POLYGON(" + Box(1032, 1960, 1056, 1986) + "," + Box(1038.5, 1968.5, 1047.5, 1977.5) + ")", false},
      {"MultipolygonSecondPartTouchesTheBlock",
       "MULTIPOLYGON((" + Box(1060, 1940, 1070, 1950) + "),(" + Box(1046, 1960, 1050, 1970) + "))", true},
      {"MultipolygonMissesWithBothParts",
       "MULTIPOLYGON((" + Box(1060, 1940, 1070, 1950) + "),(" + Box(1046.5, 1960, 1050, 1969.5) + "))", false},
      {"OffTheGrid", "POLYGON(" + Box(900, 2100, 950, 2150) + ")", false},
      {"OffTheGridTouchingTheCornerCell", "POLYGON(" + Box(990, 1998, 1000, 2010) + ")", true},
      {"OffTheGridBesideDataCells", "POLYGON(" + Box(990, 1950, 1000, 1990) + ")", false},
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

// The keys of the units whose features touch, as the tabulation pass finds
// them when asked: keys are zone values, zones are numbered by key.
std::set<std::int64_t> TouchingByTabulation(const std::vector<TestFeature>& features, const std::string& raster,
                                            const Config& config) {
  auto units = MakeUnits(features, FieldType::Integer);
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {config.threads, config.rows, config.columns});
  auto classes = host::gdal::OpenGdalRaster(raster);
  analysis->SetEnvironment({classes->Extent(), classes->CellSizeX(), classes->GetSpatialReference()});
  host::FeatureDescription description;
  description.featureClass = units;
  description.valueField = "UNIT";
  auto zones = analysis->FeaturesToRaster(description, "", "zones", host::NoProgress());
  const host::TabulationResult result =
      analysis->Tabulate(*zones, "Value", *classes, {.zonesTouchingNoData = true}, host::NoProgress());
  EXPECT_TRUE(std::is_sorted(result.zonesTouchingNoData.begin(), result.zonesTouchingNoData.end()));
  std::set<std::int64_t> keys;
  auto attributes = zones->AttributeTable();
  for (std::int64_t rowId : result.zonesTouchingNoData)
    keys.insert(std::get<std::int64_t>(attributes->GetRow(rowId).Get(attributes->FindField("Value"))));
  return keys;
}

// The units touching, by their key (their position in wkts), from
// FeaturesTouchingNoData; the tabulation pass must find the same.
std::set<std::int64_t> Touching(const std::vector<std::string>& wkts, const std::string& raster, const Config& config) {
  std::vector<TestFeature> features;
  for (std::size_t i = 0; i < wkts.size(); ++i) features.push_back({Value(static_cast<std::int64_t>(i)), wkts[i]});
  auto units = MakeUnits(features, FieldType::Integer);
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {config.threads, config.rows, config.columns});
  auto classes = host::gdal::OpenGdalRaster(raster);
  std::set<std::int64_t> keys;
  std::vector<std::int64_t> oids = analysis->FeaturesTouchingNoData(*units, *classes, host::NoProgress());
  EXPECT_TRUE(std::is_sorted(oids.begin(), oids.end()));
  const int keyField = units->FindField("UNIT");
  for (auto cursor = units->Search(); const host::Row* row = cursor->Next();)
    if (std::binary_search(oids.begin(), oids.end(), row->Oid())) keys.insert(std::get<std::int64_t>(row->Get(keyField)));
  EXPECT_EQ(TouchingByTabulation(features, raster, config), keys) << "the tabulation pass, " << config.name;
  return keys;
}

TEST(NoDataTouch, BordersCornersHolesPartsAndOffGridUnitsMatchTheOracle) {
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = SparseNoData(grid, 41, 0);
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte);
  const std::vector<Unit> units = BorderUnits();
  std::vector<std::string> wkts;
  std::set<std::int64_t> expected;
  GeosOracle oracle;
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(oracle.Touches(units[i].wkt, grid, cells, 0.0), units[i].touches) << units[i].name;
    wkts.push_back(units[i].wkt);
    if (units[i].touches) expected.insert(static_cast<std::int64_t>(i));
  }
  for (const Config& config : kConfigs) {
    const std::set<std::int64_t> actual = Touching(wkts, (dir / "lc.tif").string(), config);
    for (std::size_t i = 0; i < units.size(); ++i)
      EXPECT_EQ(actual.count(static_cast<std::int64_t>(i)) == 1, units[i].touches) << units[i].name << " " << config.name;
  }
}

// A grid whose cell edges are not round binary numbers: units drawn on the
// edges exactly as GDAL places them (origin + index x cell size) touch the
// cells on both sides, as GEOS finds on the same coordinates.
TEST(NoDataTouch, BordersOnInexactCellEdgesMatchTheOracle) {
  TestGrid grid{0.1, 3.7, 0.1, 40, 30};
  TempDir dir;
  const std::vector<double> cells = SparseNoData(grid, 41, 0);
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte);
  auto point = [&](double column, double row) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g %.17g", grid.originX + column * grid.cell, grid.originY + row * -grid.cell);
    return std::string(text);
  };
  auto box = [&](double c0, double r0, double c1, double r1) {
    return "POLYGON((" + point(c0, r0) + "," + point(c1, r0) + "," + point(c1, r1) + "," + point(c0, r1) + "," +
           point(c0, r0) + "))";
  };
  struct Drawn {
    const char* name;
    std::string wkt;
    int touches;  // -1: rounded diagonals, the oracle alone decides
  };
  const std::vector<Drawn> units = {
      {"SharesTheWestEdge", box(6, 5, 10, 6), 1},
      {"SharesTheSouthWestCorner", box(7, 6, 10, 8), 1},
      {"SharesPartOfTheTopEdge", box(10.5, 3, 14, 5), 1},
      {"SharesTheBlocksEastEdge", box(23, 10, 26, 13.5), 1},
      {"OneCellAway", box(6, 5, 9, 6), 0},
      {"DiagonalThroughTheNorthEastCorner", "POLYGON((" + point(10, 4) + "," + point(12, 6) + "," + point(13, 4) + "," +
                                                 point(10, 4) + "))", -1},
  };
  GeosOracle oracle;
  std::vector<std::string> wkts;
  std::set<std::int64_t> expected;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool touches = oracle.Touches(units[i].wkt, grid, cells, 0.0);
    if (units[i].touches >= 0) {
      EXPECT_EQ(touches, units[i].touches == 1) << units[i].name;
    }
    wkts.push_back(units[i].wkt);
    if (touches) expected.insert(static_cast<std::int64_t>(i));
  }
  for (const Config& config : kConfigs)
    EXPECT_EQ(Touching(wkts, (dir / "lc.tif").string(), config), expected) << config.name;
}

// Jagged stars and small boxes at odd coordinates over no-data patches,
// on a byte raster and on a 16-bit one (the general reading path).
TEST(NoDataTouch, JaggedUnitsOverPatchesMatchTheOracle) {
  TestGrid grid;
  TempDir dir;
  std::vector<std::string> wkts = {
      "POLYGON(" + Star(1020.3, 1970.1, 19.7, 180, 1) + ")",
      "POLYGON(" + Star(1052.9, 1962.4, 17.1, 97, 2) + ")",
      "POLYGON(" + Star(1040.0, 1985.0, 11.3, 61, 3) + "," + Star(1040.0, 1985.0, 4.1, 23, 4) + ")",
      "MULTIPOLYGON((" + Star(1065.5, 1955.5, 9.0, 70, 5) + "),(" + Star(1070.5, 1950.5, 9.0, 70, 6) + "))",
      "POLYGON(" + Star(1079.0, 1941.0, 14.0, 120, 7) + ")"};
  unsigned seed = 17;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double x = 1000 + (seed >> 8) % 7900 / 100.0, y = 1940 + (seed >> 4) % 5900 / 100.0;
    const double w = 0.25 * (1 + (seed >> 20) % 12);
    wkts.push_back("POLYGON(" + Box(x, y, x + w, y + 0.5 * w + 0.1) + ")");
  }
  std::vector<double> bytes = PatchyClasses(grid);
  std::vector<double> wide = bytes;
  for (double& v : wide) v = v == 0 ? 65535 : v * 37;
  WriteClassRaster((dir / "lc8.tif").string(), grid, bytes, 0.0, GDT_Byte);
  WriteClassRaster((dir / "lc16.tif").string(), grid, wide, 65535.0, GDT_UInt16);

  GeosOracle oracle;
  std::set<std::int64_t> expected;
  for (std::size_t i = 0; i < wkts.size(); ++i)
    if (oracle.Touches(wkts[i], grid, bytes, 0.0)) expected.insert(static_cast<std::int64_t>(i));
  ASSERT_GT(expected.size(), 20u);
  ASSERT_LT(expected.size(), wkts.size() - 20);
  for (const Config& config : kConfigs) {
    EXPECT_EQ(Touching(wkts, (dir / "lc8.tif").string(), config), expected) << config.name;
    EXPECT_EQ(Touching(wkts, (dir / "lc16.tif").string(), config), expected) << config.name;
  }
}

// In the tabulation pass a unit is all the features of its key, and a
// later unit takes the cells it covers from an earlier one: a unit whose
// only no-data cell a later unit took still touches it, and a key touches
// when any of its features does.
TEST(NoDataTouch, TabulationFindsKeysOverCellsOthersTookAndKeysOfSeveralFeatures) {
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = SparseNoData(grid, 41, 0);
  WriteClassRaster((dir / "lc.tif").string(), grid, cells, 0.0, GDT_Byte);
  WriteClassRaster((dir / "lc16.tif").string(), grid, cells, 0.0, GDT_UInt16);
  // Cell (10, 5) is [1020, 1022] x [1988, 1990].
  const std::vector<TestFeature> features = {
      {Value(std::int64_t{7}), "POLYGON(" + Box(1019.2, 1987.2, 1022.8, 1990.8) + ")"},  // holds the cell
      {Value(std::int64_t{3}), "POLYGON(" + Box(1019, 1987, 1023, 1991) + ")"},          // later, takes it
      {Value(std::int64_t{5}), "POLYGON(" + Box(1060, 1940, 1070, 1950) + ")"},          // far from no data
      {Value(std::int64_t{5}), "POLYGON(" + Box(1046, 1960, 1050, 1970) + ")"},          // the block's corner
      {Value(std::int64_t{9}), "POLYGON(" + Box(1060, 1940, 1070, 1950) + ")"},
      {Value(std::int64_t{9}), "POLYGON(" + Box(1046.5, 1960, 1050, 1969.5) + ")"},      // just misses it
      {Value(std::int64_t{4}), "POLYGON(" + Box(990, 1940, 1005, 1960) + ")"},           // partly off the grid
      {Value(std::int64_t{6}), "POLYGON(" + Box(995, 1996, 1001, 2005) + ")"},           // off, over cell (0, 0)
  };
  GeosOracle oracle;
  for (const char* key7 : {features[0].wkt.c_str(), features[1].wkt.c_str()})
    EXPECT_TRUE(oracle.Touches(key7, grid, cells, 0.0));
  EXPECT_FALSE(oracle.Touches(features[5].wkt, grid, cells, 0.0));
  EXPECT_FALSE(oracle.Touches(features[6].wkt, grid, cells, 0.0));
  const std::set<std::int64_t> expected = {3, 5, 6, 7};
  for (const Config& config : kConfigs) {
    EXPECT_EQ(TouchingByTabulation(features, (dir / "lc.tif").string(), config), expected) << config.name;
    EXPECT_EQ(TouchingByTabulation(features, (dir / "lc16.tif").string(), config), expected) << config.name << ", 16 bits";
  }
}

TEST(NoDataTouch, RasterWithoutNoDataValueOrNoDataCellsTouchesNothing) {
  TestGrid grid;
  TempDir dir;
  const std::vector<double> cells = SparseNoData(grid, 41, 0);
  WriteClassRaster((dir / "none.tif").string(), grid, cells, std::nullopt, GDT_Byte);
  WriteClassRaster((dir / "unused.tif").string(), grid, cells, 7.0, GDT_Byte);
  const std::vector<std::string> wkts = {"POLYGON(" + Box(1000, 1940, 1080, 2000) + ")",
                                         "POLYGON(" + Box(1016, 1988, 1020, 1990) + ")"};
  EXPECT_TRUE(Touching(wkts, (dir / "none.tif").string(), kConfigs[0]).empty());
  EXPECT_TRUE(Touching(wkts, (dir / "unused.tif").string(), kConfigs[2]).empty());
}

TEST(NoDataTouch, CancellingRaisesTheCancellationError) {
  TestGrid grid;
  TempDir dir;
  WriteClassRaster((dir / "lc.tif").string(), grid, SparseNoData(grid, 41, 0), 0.0, GDT_Byte);
  auto units = MakeUnits({{Value(std::int64_t{1}), "POLYGON(" + Box(1000, 1940, 1080, 2000) + ")"}}, FieldType::Integer);
  RecordingWorkspaces workspaces;
  auto analysis = host::gdal::MakeGdalRasterAnalysis(workspaces, {2, 3, 5});
  auto classes = host::gdal::OpenGdalRaster((dir / "lc.tif").string());
  try {
    analysis->FeaturesTouchingNoData(*units, *classes, [](double, std::string_view) { return false; });
    FAIL() << "no error raised";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kCancelled);
  }
}

}  // namespace
}  // namespace quaro::test
