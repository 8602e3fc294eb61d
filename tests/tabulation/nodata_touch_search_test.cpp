// The no-data touch search on class cells in memory, each unit's answer
// worked out by hand: a shared border or corner is enough, a hole around
// the cell or a cell's width away is not, and any part of a multipolygon
// counts; the same on every window size and thread count, for byte cells,
// other cells and a no-data value that is not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tabulation/nodata_touch_search.h"
#include "tabulation/zone_tabulator.h"
#include "tabulation_fixtures.h"

namespace quaro::test {
namespace {

using tabulation::Grid;
using tabulation::ZonePolygons;

// Unit cells from (0, 8): cell (column c, row r) is [c, c + 1] x [7 - r, 8 - r].
const Grid kGrid{0, 8, 1, 1, 8, 8};

// No data in cell (2, 3), i.e. [2, 3] x [4, 5], and in the block of
// columns 5-6 by rows 5-6, i.e. [5, 7] x [1, 3]; class 9 elsewhere.
std::vector<double> Cells(double classValue, double noData) {
  std::vector<double> cells(64, classValue);
  cells[3 * 8 + 2] = noData;
  for (int r = 5; r <= 6; ++r)
    for (int c = 5; c <= 6; ++c) cells[static_cast<std::size_t>(r) * 8 + c] = noData;
  return cells;
}

struct Unit {
  const char* name;
  std::vector<std::vector<Ring>> polygons;  // in world coordinates
  bool touches;
};

const std::vector<Unit> kUnits = {
    {"SharesTheWestEdge", {{Box(1, 4, 2, 5)}}, true},
    {"SharesOnlyTheSouthWestCorner", {{Box(1, 3, 2, 4)}}, true},
    {"OneCellAway", {{Box(0, 4, 1, 5)}}, false},
    {"CoversTheBlock", {{Box(4.5, 0.5, 7.5, 3.5)}}, true},
    {"HoleAroundTheCell", {{Box(0, 2, 4.5, 7), Box(1.5, 3.5, 3.5, 5.5)}}, false},
    {"OffTheGrid", {{Box(20, 20, 21, 21)}}, false},
    {"SecondPartSharesTheBlocksNorthEdge", {{Box(0, 7, 1, 8)}, {Box(5.5, 3, 6.5, 3.5)}}, true},
    // Holds the cell's centre, its border nowhere near; in the counting
    // pass the later unit takes the cell from it.
    {"HoldsTheCellALaterUnitTakes", {{Box(1.2, 3.2, 3.8, 5.8)}}, true},
    {"TakesTheCell", {{Box(1.1, 3.1, 3.9, 5.9)}}, true},
    // Edges through the cell's north-east corner (3, 5) without a vertex
    // there, and a hair past it.
    {"EdgeThroughTheCorner", {{{{2.5, 6}, {3.5, 4}, {4, 4}, {4, 6}, {2.5, 6}}}}, true},
    {"EdgeAHairPastTheCorner", {{{{2.500001, 6}, {3.500001, 4}, {4, 4}, {4, 6}, {2.500001, 6}}}}, false},
};

ZonePolygons Polygons() {
  ZonePolygons polygons;
  polygons.grid = kGrid;
  for (std::size_t zone = 0; zone < kUnits.size(); ++zone)
    for (const std::vector<Ring>& world : kUnits[zone].polygons)
      AddWorldPolygon(polygons, static_cast<std::uint32_t>(zone), world);
  return polygons;
}

// The units found by the search, or by the counting pass when asked.
std::set<std::string> Touching(std::vector<double> cells, bool bytes, double noData, int threads,
                               tabulation::WindowSize window, bool byCounting = false) {
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{kGrid, std::move(cells), bytes});
  std::vector<bool> touched;
  if (byCounting) {
    const tabulation::ClassRasterInfo classes{MemoryCells(raster), kGrid, raster->blockWidth, raster->blockHeight,
                                              noData};
    touched = tabulation::CountZoneClasses(Polygons(), kUnits.size(), classes, {threads, window}, nullptr,
                                           kUnits.size())
                  .touchingNoData;
  } else {
    touched = tabulation::FindZonesTouchingNoData(Polygons(), kUnits.size(), MemoryCells(raster), noData, window,
                                                  threads, nullptr);
  }
  EXPECT_EQ(touched.size(), kUnits.size());
  std::set<std::string> names;
  for (std::size_t zone = 0; zone < touched.size(); ++zone)
    if (touched[zone]) names.insert(kUnits[zone].name);
  return names;
}

TEST(NoDataTouchSearch, UnitsTouchAsWorkedOutOnEveryWindowAndCellType) {
  std::set<std::string> expected;
  for (const Unit& unit : kUnits)
    if (unit.touches) expected.insert(unit.name);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Config {
    int threads;
    tabulation::WindowSize window;
  };
  for (const Config& config : {Config{1, {8, 8}}, Config{3, {2, 3}}, Config{16, {1, 1}}, Config{2, {8, 1}}}) {
    const std::string name = std::to_string(config.threads) + " threads, windows of " +
                             std::to_string(config.window.rows) + " x " + std::to_string(config.window.columns);
    for (bool counting : {false, true}) {
      const std::string pass = counting ? ", counting pass" : ", search";
      EXPECT_EQ(Touching(Cells(9, 0), true, 0, config.threads, config.window, counting), expected)
          << name << ", bytes" << pass;
      EXPECT_EQ(Touching(Cells(9, 0), false, 0, config.threads, config.window, counting), expected)
          << name << ", values" << pass;
      EXPECT_EQ(Touching(Cells(9, nan), false, nan, config.threads, config.window, counting), expected)
          << name << ", NaN" << pass;
    }
  }
}

TEST(NoDataTouchSearch, NothingTouchesWhereNoCellHoldsTheNoDataValue) {
  for (bool counting : {false, true}) {
    EXPECT_TRUE(Touching(Cells(9, 0), true, 7, 2, {2, 3}, counting).empty());
    EXPECT_TRUE(Touching(Cells(9, 0), true, 0.5, 2, {2, 3}, counting).empty());  // no byte holds it
    EXPECT_TRUE(Touching(Cells(9, 0), false, 300, 2, {2, 3}, counting).empty());
  }
}

// Zones past the ones asked about (the excluded cells' zone) are not tested.
TEST(NoDataTouchSearch, TheCountingPassTestsOnlyTheZonesAsked) {
  auto raster = std::make_shared<MemoryRaster>(MemoryRaster{kGrid, Cells(9, 0), true});
  const tabulation::ClassRasterInfo classes{MemoryCells(raster), kGrid, raster->blockWidth, raster->blockHeight, 0.0};
  const std::vector<bool> touched =
      tabulation::CountZoneClasses(Polygons(), kUnits.size(), classes, {2, {2, 3}}, nullptr, 2).touchingNoData;
  ASSERT_EQ(touched.size(), kUnits.size());
  EXPECT_TRUE(touched[0]);  // SharesTheWestEdge
  EXPECT_TRUE(touched[1]);  // SharesOnlyTheSouthWestCorner
  for (std::size_t zone = 2; zone < touched.size(); ++zone) EXPECT_FALSE(touched[zone]) << kUnits[zone].name;
}

}  // namespace
}  // namespace quaro::test
