// The tabulation pass on class cells in memory: counts per zone and class
// worked out by hand on a small grid (overlapping units, a hole, no-data
// cells, a unit off the grid), the same on every window size and thread
// count and through both counting paths (bytes and any cell type); windows
// with more zones than slots; and the errors of the core.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tabulation/tabulation_error.h"
#include "tabulation/zone_tabulator.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::ClassRasterInfo;
using tabulation::Grid;
using tabulation::TabulationError;
using tabulation::TabulationOptions;
using tabulation::ZoneClassCounts;
using tabulation::ZonePolygons;

// Zone -> class value -> cells; class -1 holds the no-data cells.
using CountMap = std::map<std::size_t, std::map<std::int64_t, std::uint64_t>>;

const Grid kGrid{0, 6, 1, 1, 8, 6};

// Classes of kGrid, no data 0.
const std::vector<double> kClasses = {
    1, 1, 2, 2, 3, 3, 0, 0,  //
    1, 1, 2, 2, 3, 3, 0, 0,  //
    4, 4, 4, 4, 5, 5, 5, 5,  //
    4, 4, 0, 0, 5, 5, 5, 5,  //
    6, 6, 6, 6, 6, 6, 6, 6,  //
    7, 7, 7, 7, 7, 7, 7, 7,  //
};

// Zone 0 covers columns 0-3 of rows 0-3, zone 1 columns 3-7 of rows 2-5:
// both count column 3 of rows 2-3, where they overlap; zone 2 covers
// columns 4-7 of rows 0-1 but for its hole over columns 6-7 of row 0; zone
// 3 is off the grid.
ZonePolygons Units() {
  ZonePolygons zones;
  zones.grid = kGrid;
  AddPolygon(zones, 0, {Box(0, 0, 4, 4)});
  AddPolygon(zones, 1, {Box(3, 2, 8, 6)});
  AddPolygon(zones, 2, {Box(4, 0, 8, 2), Box(6, 0, 8, 1)});
  AddPolygon(zones, 3, {Box(20, 1, 22, 3)});
  return zones;
}

const CountMap kExpected = {
    {0, {{1, 4}, {2, 4}, {4, 6}, {-1, 2}}},
    {1, {{4, 1}, {5, 8}, {6, 5}, {7, 5}, {-1, 1}}},
    {2, {{3, 4}, {-1, 2}}},
};
const std::vector<std::uint64_t> kZoneCells = {16, 20, 6, 0};

ClassRasterInfo Classes(std::vector<double> cells, bool bytes, const Grid& grid = kGrid) {
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{grid, std::move(cells), bytes});
  return {MemoryCells(raster), grid, raster->blockWidth, raster->blockHeight, 0.0};
}

CountMap Counted(const ZoneClassCounts& counts) {
  CountMap result;
  for (std::size_t zone = 0; zone < counts.ZoneCount(); ++zone) {
    for (std::size_t k = 0; k < counts.classValues.size(); ++k)
      if (const std::uint64_t n = counts.Count(zone, k)) result[zone][counts.classValues[k]] = n;
    if (counts.noDataCells[zone]) result[zone][-1] = counts.noDataCells[zone];
  }
  return result;
}

struct Config {
  const char* name;
  int threads, rows, columns;
  bool bytes;
};

const Config kConfigs[] = {
    {"BlocksOneThreadBytes", 1, 0, 0, true},
    {"BlocksOneThreadValues", 1, 0, 0, false},
    {"WholeGridWindowBytes", 2, 6, 8, true},
    {"OddWindowsThreeThreadsBytes", 3, 3, 5, true},
    {"OddWindowsThreeThreadsValues", 3, 3, 5, false},
    {"SingleCellsSixteenThreadsBytes", 16, 1, 1, true},
    {"SingleRowsFourThreadsValues", 4, 1, 8, false},
};

class ZoneTabulator : public ::testing::TestWithParam<Config> {};

TEST_P(ZoneTabulator, CountsTheHandWorkedCellsOnEveryWindowAndPath) {
  const Config& config = GetParam();
  const TabulationOptions options{config.threads, {config.rows, config.columns}};
  const ZoneClassCounts counts =
      tabulation::CountZoneClasses(Units(), 4, Classes(kClasses, config.bytes), options, nullptr);
  EXPECT_EQ(counts.classValues, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Counted(counts), kExpected);
  EXPECT_EQ(counts.zoneCells, kZoneCells);
  EXPECT_EQ(counts.overlapping, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(tabulation::CountZoneCells(Units(), 4, options, nullptr), kZoneCells);
}

INSTANTIATE_TEST_SUITE_P(Configs, ZoneTabulator, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

// Cells shared by polygons, worked out by hand on a 6 x 4 grid whose cells
// each hold a class of their own (10 row + column + 1).
struct SharedCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, std::array<double, 4>>> boxes;  // zone, box x0, y0, x1, y1 in pixels
  std::uint32_t excludingZone;
  // Per zone, the cells it counts: column0, row0, column1, row1 (exclusive).
  std::vector<std::pair<std::uint32_t, std::array<int, 4>>> cells;
  std::vector<std::uint32_t> overlapping;
};

const SharedCase kSharedCases[] = {
    {"OneZonesOverlappingPolygonsCountOnce",
     {{0, {0, 0, 3, 2}}, {0, {2, 1, 5, 3}}},
     tabulation::kNoZone,
     {{0, {0, 0, 3, 2}}, {0, {3, 1, 5, 3}}, {0, {2, 2, 3, 3}}},
     {}},
    {"NestedZonesEachCountTheirCells",
     {{0, {0, 0, 6, 4}}, {1, {1, 1, 3, 3}}},
     tabulation::kNoZone,
     {{0, {0, 0, 6, 4}}, {1, {1, 1, 3, 3}}},
     {0, 1}},
    {"ExcludedCellsCountForNoZone",
     {{0, {0, 0, 4, 4}}, {1, {2, 0, 6, 4}}, {2, {3, 0, 4, 4}}},
     2,
     {{0, {0, 0, 3, 4}}, {1, {2, 0, 3, 4}}, {1, {4, 0, 6, 4}}, {2, {3, 0, 4, 4}}},
     {0, 1}},
    // The border y = 1.5 lies on row 1's centres: GDAL burns them for both
    // polygons; the later takes them, as before.
    {"NeighboursOnACentreLineShareNoCell",
     {{0, {0, 0, 6, 1.5}}, {1, {0, 1.5, 6, 4}}},
     tabulation::kNoZone,
     {{0, {0, 0, 6, 1}}, {1, {0, 1, 6, 4}}},
     {}},
    {"NeighboursOnACentreLineTheOtherWayRound",
     {{1, {0, 1.5, 6, 4}}, {0, {0, 0, 6, 1.5}}},
     tabulation::kNoZone,
     {{0, {0, 0, 6, 2}}, {1, {0, 2, 6, 4}}},
     {}},
    {"ThreeZonesOnOneCell",
     {{0, {0, 0, 2, 2}}, {1, {1, 1, 3, 3}}, {2, {1.25, 0.75, 1.75, 3.75}}},
     tabulation::kNoZone,
     {{0, {0, 0, 2, 2}}, {1, {1, 1, 3, 3}}, {2, {1, 1, 2, 4}}},
     {0, 1, 2}},
};

class SharedCells : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedCells, EachZoneCountsTheCellsItsOwnPolygonsHold) {
  const SharedCase& c = GetParam();
  const Grid grid{0, 4, 1, 1, 6, 4};
  std::vector<double> cells;
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 6; ++col) cells.push_back(10 * r + col + 1);
  ZonePolygons zones;
  zones.grid = grid;
  zones.excludingZone = c.excludingZone;
  for (const auto& [zone, box] : c.boxes) AddPolygon(zones, zone, {Box(box[0], box[1], box[2], box[3])});
  CountMap expected;
  std::vector<std::uint64_t> zoneCells(3, 0);
  for (const auto& [zone, box] : c.cells)
    for (int r = box[1]; r < box[3]; ++r)
      for (int col = box[0]; col < box[2]; ++col) {
        expected[zone][10 * r + col + 1] = 1;
        ++zoneCells[zone];
      }
  for (const Config& config : kConfigs) {
    const TabulationOptions options{config.threads, {config.rows, config.columns}};
    const ZoneClassCounts counts = tabulation::CountZoneClasses(zones, 3, Classes(cells, config.bytes, grid), options, nullptr);
    EXPECT_EQ(Counted(counts), expected) << config.name;
    EXPECT_EQ(counts.zoneCells, zoneCells) << config.name;
    EXPECT_EQ(counts.overlapping, c.overlapping) << config.name;
    EXPECT_EQ(tabulation::CountZoneCells(zones, 3, options, nullptr), zoneCells) << config.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedCells, ::testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 4096 zones of one cell each in a window of 64 x 64 cells: twice the
// slots a window has, so the window is cut until each piece fits.
TEST(ZoneTabulatorSlots, WindowsWithMoreZonesThanSlotsAreCutAndStillCount) {
  const Grid grid{0, 64, 1, 1, 64, 64};
  ZonePolygons zones;
  zones.grid = grid;
  std::vector<double> cells;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      AddPolygon(zones, static_cast<std::uint32_t>(r * 64 + c), {Box(c, r, c + 1, r + 1)});
      cells.push_back(1 + (r + c) % 9);
    }
  for (bool bytes : {true, false}) {
    const ZoneClassCounts counts =
        tabulation::CountZoneClasses(zones, 4096, Classes(cells, bytes, grid), {2, {64, 64}}, nullptr);
    CountMap expected;
    for (std::size_t zone = 0; zone < 4096; ++zone) expected[zone][static_cast<std::int64_t>(cells[zone])] = 1;
    EXPECT_EQ(Counted(counts), expected) << (bytes ? "bytes" : "values");
  }
  EXPECT_EQ(tabulation::CountZoneCells(zones, 4096, {2, {64, 64}}, nullptr), std::vector<std::uint64_t>(4096, 1));
}

TEST(ZoneTabulatorErrors, EachFaultRaisesItsKindWithItsMessage) {
  std::vector<double> fractions = kClasses;
  fractions[9] = 2.5;  // row 1, column 1: inside zone 0
  ZonePolygons crowded;
  crowded.grid = kGrid;
  for (std::uint32_t zone = 0; zone <= 2048; ++zone) AddPolygon(crowded, zone, {Box(0, 0, 1, 1)});
  Grid shifted = kGrid;
  shifted.originX = 0.5;

  struct Fault {
    const char* name;
    ZonePolygons zones;
    std::size_t zoneCount;
    ClassRasterInfo classes;
    TabulationError::Kind kind;
    std::string message;
  };
  const Fault faults[] = {
      {"GridsDiffer", Units(), 4, Classes(kClasses, true, shifted), TabulationError::Kind::GridsDiffer,
       "The zone raster's cells do not coincide with the class raster's cells"},
      {"FractionalClass", Units(), 4, Classes(fractions, false), TabulationError::Kind::NotWholeNumbers,
       "The class raster holds values that are not whole numbers"},
      {"MoreZonesOnOneCellThanSlots", crowded, 2049, Classes(kClasses, true), TabulationError::Kind::TooManyZones,
       "More than 2048 zones reach one cell"},
  };
  for (const Fault& fault : faults) {
    try {
      tabulation::CountZoneClasses(fault.zones, fault.zoneCount, fault.classes, {2, {3, 3}}, nullptr);
      ADD_FAILURE() << fault.name << ": no error";
    } catch (const TabulationError& error) {
      EXPECT_EQ(error.kind(), fault.kind) << fault.name;
      EXPECT_EQ(std::string(error.what()), fault.message) << fault.name;
    }
  }
}

}  // namespace
}  // namespace quaro::test
